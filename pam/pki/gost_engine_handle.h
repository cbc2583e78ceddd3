#pragma once

#include <openssl/types.h>

#include <string>

// OpenSSL's GOST engine, held for one logon and used explicitly. The module
// runs inside sshd, display managers and su, so it never makes the engine
// the process's default: only the GOST key formats are made known to the
// certificate parser (nothing else in OpenSSL decodes them), and only when
// nobody in the process did so before. That registration stays: another
// component may rely on it by the time the logon ends, and it changes
// nothing for any other algorithm. The engine itself is finished and freed.
class GostEngineHandle
{
public:
    GostEngineHandle() = default;
    ~GostEngineHandle();
    GostEngineHandle(const GostEngineHandle&) = delete;
    GostEngineHandle& operator=(const GostEngineHandle&) = delete;

    // Loads and initialises the engine; an error text, empty on success.
    std::string load();

    ENGINE* engine() const { return m_engine; }
    // The engine's digest for the NID, or null without the engine.
    const EVP_MD* digest(int nid) const;

private:
    void release();

    ENGINE* m_engine = nullptr;
};
