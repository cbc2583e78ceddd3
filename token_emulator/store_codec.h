// Text form of the store file: one record per line, strings in hexadecimal so
// that any byte survives. Decoding is strict: anything unexpected is a corrupt
// store.
#pragma once

#include "store_data.h"

#include <stdexcept>
#include <string>

namespace qzemu {

class StoreCorrupt : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StoreCodec {
public:
    static std::string encode(const StoreData& data);
    static StoreData decode(const std::string& text); // throws StoreCorrupt
};

std::string toHex(const Bytes& bytes);
Bytes fromHex(const std::string& hex); // throws StoreCorrupt

} // namespace qzemu
