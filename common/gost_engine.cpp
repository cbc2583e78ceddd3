// The ENGINE interface is deprecated in OpenSSL 3 but still the only way the
// GOST implementation shipped for it plugs into the legacy key decoders;
// this file is the one place that uses it.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "gost_engine.h"

#include "logger.h"

#include <QObject>

#include <openssl/engine.h>
#include <openssl/err.h>

#include <mutex>

namespace {

bool loadGostEngine()
{
    OPENSSL_init_crypto(OPENSSL_INIT_ENGINE_DYNAMIC | OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS,
                        nullptr);
    ENGINE* engine = ENGINE_by_id("gost");
    if (engine == nullptr) {
        ERR_clear_error();
        return false;
    }
    const bool ready = ENGINE_init(engine) == 1;
    if (ready && ENGINE_set_default(engine, ENGINE_METHOD_ALL) != 1) {
        // Initialised but not registered: the algorithms stay unreachable.
        ENGINE_finish(engine);
        ENGINE_free(engine);
        ERR_clear_error();
        return false;
    }
    // The functional reference taken by ENGINE_init keeps the engine loaded
    // for the life of the process; the structural one is not needed.
    ENGINE_free(engine);
    ERR_clear_error();
    return ready;
}

} // namespace

bool ensureGostEngine()
{
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] {
        loaded = loadGostEngine();
        if (!loaded)
            log(LogWarning, QObject::tr("Не удалось загрузить GOST engine"));
    });
    return loaded;
}
