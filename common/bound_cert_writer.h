#pragma once

#include "commondata.h"
#include "owned_fd.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// Writes and removes a local account's bound certificate: the one PEM
// certificate in ~/.eid/authorized_certificates that the certificate logon
// module accepts for the account, and its SHA-1 fingerprint in the
// bound-certificate cache.
//
// Root writes here into a directory the account owns, so the user could
// have planted links or foreign files there. Nothing is followed: .eid is
// opened without following a link and must be a real directory of the
// account (or one root made); every change goes through descriptors of what
// was checked; the file is made new (never opened if it exists), given its
// owner and mode, flushed and renamed over the old one. The PEM text comes
// from openssl run with an argument list in a directory only root can read.
// Failures throw DVException with the text the user sees.
class BoundCertWriter
{
    Q_DECLARE_TR_FUNCTIONS(BoundCertWriter)

public:
    enum class Removal { Removed, NotBound, Failed };

    // The local account of that name; a name that is not one is refused
    // ("Пользователь не существует: ") before anything is touched.
    explicit BoundCertWriter(const QString& userName);

    const UserInfo& account() const { return m_account; }
    QString directoryPath() const;
    QString filePath() const;

    // Makes the DER certificate the account's bound certificate and stores
    // its fingerprint in the cache, flushed to disk; certId only names it in
    // the log. Returns the fingerprint.
    QString bind(const QByteArray& der, const QString& certId) const;

    // Deletes the bound file and the account's cache entry. NotBound when
    // there is no file (nothing changes); Failed when it exists and could
    // not be removed, or .eid is not a real directory of the account.
    Removal unbind() const;

    // The account's path of the bound file: home/.eid/authorized_certificates.
    static QString filePathIn(const QString& home);
    // The account's bound file when it has one and this distribution's
    // homes are looked at for it (not on Rosa or an unknown system); empty
    // otherwise.
    static QString existingFileOf(const UserInfo& account);

private:
    QByteArray toPem(const QByteArray& der) const;
    // .eid of the account, checked: a refusal when it is not a real
    // directory of the account, an unopened descriptor when it cannot be
    // opened (*absent tells whether it is missing).
    OwnedFd openEidDirectory(bool create, bool* absent = nullptr) const;
    void writeInto(int eidFd, const QByteArray& pem) const;
    [[noreturn]] void refuseAccess() const;

    UserInfo m_account;
};
