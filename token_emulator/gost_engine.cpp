// The GOST implementation for OpenSSL 3 on the target systems is still an
// engine; its deprecated interface is the only way in.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "gost_engine.h"

#include <openssl/engine.h>

#include <mutex>

namespace qzemu {

ENGINE* GostEngine::get()
{
    static std::once_flag once;
    static ENGINE* engine = nullptr;
    std::call_once(once, [] {
        ENGINE* e = ENGINE_by_id("gost");
        if (!e)
            return;
        if (!ENGINE_init(e)) {
            ENGINE_free(e);
            return;
        }
        // Key encodings and digests by name must resolve to the engine's
        // methods; ciphers are left alone so the host process is unaffected.
        if (!ENGINE_set_default(e, ENGINE_METHOD_PKEY_METHS | ENGINE_METHOD_PKEY_ASN1_METHS | ENGINE_METHOD_DIGESTS)) {
            ENGINE_finish(e);
            ENGINE_free(e);
            return;
        }
        engine = e; // kept for the life of the process
    });
    return engine;
}

} // namespace qzemu
