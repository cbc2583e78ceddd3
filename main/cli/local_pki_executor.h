#pragma once

#include "executor.h"

// Local certificate logon, after binding one token certificate (found by its
// CKA_ID over all tokens) to one local account.
class LocalPkiExecutor : public Executor
{
    Q_DECLARE_TR_FUNCTIONS(LocalPkiExecutor)

public:
    // certId: the CKA_ID in hexadecimal, as the pkcs11-tool listing prints it.
    LocalPkiExecutor(QTextStream* stream, const QString& userName, const QString& certId);
    void execute() override;
    // Throws DVException.
    void bindCertificateToUser(const QString& userName, const QString& certId);

private:
    // The DER bytes of the first certificate with that identifier, in the
    // order of the token list; empty when there is none.
    static QByteArray findCertificate(const QString& wantedId);

    QTextStream* m_stream;
    QString m_userName;
    QString m_certId;
};
