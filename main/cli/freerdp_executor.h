#pragma once

#include "executor.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <p11-kit/pkcs11.h>

class QProcess;

// The remote-desktop session of the console mode: opens a session to an RDP
// server with the xfreerdp client, the logon data coming from the token
// (the password of the user's logon profile, or the PIN for a certificate
// logon). Every way out ends the chain with the status the user's launcher
// gets back.
//
// The password or PIN never goes on the client's command line, where any
// local user could read it: the client is told to read it from its standard
// input and is answered from the prompts it writes.
class FreeRDPExecutor : public QObject, public Executor
{
    Q_OBJECT

public:
    FreeRDPExecutor(const QString& user, const QString& server, const QString& host, const QString& port,
                    CK_SLOT_ID slotId, bool redirectSmartcard, bool smartcardMode);

    void execute() override;

    // The authentication-only run: 0 run the session with network level
    // authentication, 2 without it, 1 no session.
    int checkAuthRDPSession(const QString& pin, bool retryWithoutNla);
    // The session run; its result is the process's exit status.
    int runFreeRdpSession(bool withoutNla);
    // The profile dialog; true when the profile was created or its password
    // changed, the new password then being the one used.
    bool ensureProfile(const QString& pin, bool isNew);

public slots:
    void onFreeRdpReadyRead();

private:
    // What one client run gave back.
    struct ClientRun {
        bool started = false;
        bool finished = false;
        int exitCode = 0;
        QByteArray standardError;
    };

    void runWithoutToken();
    int runWithToken();
    bool askPin(QString& pin) const;
    void useSmartcardCertificate(const QString& pin);
    void readProfilePassword(const QString& pin);
    int decideCheck(const ClientRun& run, const QString& pin);
    int decideSession(const ClientRun& run);
    QStringList connectionArguments() const;
    ClientRun runClient(QStringList arguments, const QString& logTemplate);
    void onFreeRdpPrompt();
    [[noreturn]] void finish(int status);

    void showErrorMessage(const QString& text, const QString& details) const;
    void showWarningMessage(const QString& text, const QString& details) const;
    void showNotificationMessage(QStyle::StandardPixmap icon, const QString& text, const QString& details) const;
    void showBox(const QString& title, QStyle::StandardPixmap icon, const QString& text, const QString& details,
                 int priority) const;

    const QString m_user;
    const QString m_server;
    const QString m_host;
    const QString m_port;
    const CK_SLOT_ID m_slotId;
    QString m_password;
    const bool m_redirectSmartcard;
    const bool m_smartcardMode;
    QString m_sessionOutput;
    QString m_errorTitle;

    // The running client and the state of its conversation.
    QProcess* m_client = nullptr;
    QByteArray m_promptBuffer;
    QByteArray m_clientError;
    int m_answeredQuestionLine = -1;
};
