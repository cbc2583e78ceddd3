// The OpenSSL GOST engine, loaded once per process.
#pragma once

#include <openssl/types.h>

namespace qzemu {

class GostEngine {
public:
    // The initialised engine, or nullptr when it cannot be loaded.
    static ENGINE* get();
};

} // namespace qzemu
