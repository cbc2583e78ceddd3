#pragma once

#include "executor.h"

#include <QStringList>

// Domain certificate logon with the domain's root certificates from files.
class NetworkPkiExecutor : public Executor
{
    Q_DECLARE_TR_FUNCTIONS(NetworkPkiExecutor)

public:
    NetworkPkiExecutor(QTextStream* stream, const QStringList& files, const QString& user, const QString& password);
    void execute() override;
    void runNetworkPkiInstall();

private:
    // The id_provider of the sssd.conf section of the domain, empty when
    // there is none.
    static QString idProvider(const QString& domain);
    void checkPreconditions();
    void install();

    [[maybe_unused]] QTextStream* m_stream;
    QStringList m_files;
    QString m_user;
    QString m_password;
};
