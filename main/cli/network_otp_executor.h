#pragma once

#include "executor.h"

// One-time-password logon, or with "additional-otp" only its settings as an
// addition to the certificate logon set up before it in the chain.
class NetworkOtpExecutor : public Executor
{
    Q_DECLARE_TR_FUNCTIONS(NetworkOtpExecutor)

public:
    NetworkOtpExecutor(QTextStream* stream, bool install, const QString& server, const QString& port,
                       const QString& protocol, const QString& systemId, const QString& apiPath);
    void execute() override;

private:
    [[maybe_unused]] QTextStream* m_stream;
    bool m_install;
    QString m_server;
    QString m_port;
    QString m_protocol;
    QString m_systemId;
    QString m_apiPath;
};
