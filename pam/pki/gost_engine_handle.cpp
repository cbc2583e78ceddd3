// The GOST implementation for OpenSSL 3 on the supported systems is still an
// engine; its deprecated interface is the only way to reach it.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "gost_engine_handle.h"

#include <openssl/engine.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>

namespace {

// Whether some engine already decodes GOST keys in this process (the host
// or another component loaded one); then it is left as it is.
bool gostKeysKnown()
{
    ENGINE* known = ENGINE_get_pkey_asn1_meth_engine(NID_id_GostR3410_2012_256);
    if (known == nullptr) {
        return false;
    }
    ENGINE_finish(known);
    return true;
}

} // namespace

GostEngineHandle::~GostEngineHandle()
{
    release();
}

std::string GostEngineHandle::load()
{
    if (m_engine != nullptr) {
        return std::string();
    }
    ENGINE* engine = ENGINE_by_id("gost");
    if (engine == nullptr) {
        ERR_clear_error();
        return "Failed to get 'gost' engine";
    }
    if (ENGINE_init(engine) != 1) {
        ENGINE_free(engine);
        ERR_clear_error();
        return "Failed to init gost engine";
    }
    m_engine = engine;
    if (!gostKeysKnown() && ENGINE_register_pkey_asn1_meths(m_engine) != 1) {
        release();
        ERR_clear_error();
        return "Failed to register gost engine key formats";
    }
    ERR_clear_error();
    return std::string();
}

const EVP_MD* GostEngineHandle::digest(int nid) const
{
    return m_engine != nullptr ? ENGINE_get_digest(m_engine, nid) : nullptr;
}

void GostEngineHandle::release()
{
    if (m_engine == nullptr) {
        return;
    }
    ENGINE_finish(m_engine);
    ENGINE_free(m_engine);
    m_engine = nullptr;
}
