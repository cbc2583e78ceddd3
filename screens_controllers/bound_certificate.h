#pragma once

#include "cert_info.h"
#include "commondata.h"

// The account's bound certificate, read as root must read a file in a
// user's home: through BoundFileReader, so a link, a FIFO, a device or a huge
// file the user put there is neither followed nor waited on nor read whole.
// Such a file is logged and counts as no bound certificate, as in the cache
// of bound fingerprints. The wizard's screens all read bound files here.
class BoundCertificate
{
public:
    // None bound.
    BoundCertificate() = default;
    explicit BoundCertificate(const UserInfo& account);

    // A file was read (its certificate may still be unreadable).
    bool isBound() const { return m_bound; }
    // The file's certificate; empty when none is bound or it did not load.
    const CertificateInfo& certificate() const { return m_certificate; }

private:
    bool m_bound = false;
    CertificateInfo m_certificate;
};
