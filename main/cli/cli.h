#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <optional>

class Executor;

// The console mode: the options of qzdrovak, their checks, and the two
// chains of executors they turn into: the configuration chain (its jobs need
// root) and the session chain (run as the invoking user).
//
// Nothing here ends the process but the help with Qt's own options, which
// only Qt can print: the run functions answer the exit status when the
// command line had work to do (help, version, a refused command line, a
// chain that ran) and nothing when the program goes on to its GUI.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    // Parses the application's own arguments.
    CommandLine();
    // Parses the given arguments (the first is the program name), so a
    // caller never has the process's own arguments parsed again.
    explicit CommandLine(const QStringList& arguments);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Before the root check: help, a refused command line, the version, the
    // usage examples and the session chain.
    std::optional<int> runUnprivilegedModes();
    // After the root check: the configuration chain.
    std::optional<int> runPrivilegedModes();
    // False when the command line is served without any window: help,
    // refusals, version, examples and configuration jobs. Those must work
    // over ssh or from a script whatever DISPLAY says.
    bool needsDisplay() const;

    // Writes the remote-access launcher for these session values (the slot
    // id in hexadecimal) at the target path; false after logging why.
    bool createRemoteAccessShortcut(const QString& user, const QString& host, const QString& server,
                                    const QString& port, const QString& slotId, const QString& targetPath,
                                    bool smartcard) const;
    static QString optionWithValue(const QString& name);

    bool printVersion();
    bool printHelpExample();
    bool isHelpExampleRequested() const;
    bool checkConflictingModes();
    bool checkProfileOptions();
    bool isRdpSessionRequested() const;
    bool isNetworkInstallRequested() const;
    bool isNetworkOtpInstallRequested() const;
    bool isAdditionalOtpRequested() const;
    bool isLocalNoPkiInstallRequested() const;
    bool isNetworkNoPkiInstallRequested() const;
    bool isLocalPkiInstallRequested() const;
    // Whether the option is there; its value was checked before the chains
    // were built.
    bool checkGreeterOption() const;
    bool checkGreeterEjectActionOption() const;
    void addGreeterExecutors();
    void buildExecutorChain();

private:
    void addOptions();
    void parse(const QStringList& arguments);
    // The checks that refuse a command line before anything runs; false
    // after printing the reason.
    bool validate();
    bool checkRequiredOptions();
    bool checkOptionValues();
    bool checkSessionOptions();
    bool refuse(const QString& message);
    void appendLogonModes();
    bool given(const QCommandLineOption& option) const;
    bool otpValuesGiven() const;
    QStringList certificateFiles() const;
    int runChain(Executor& head, bool privileged);
    void finishChain(bool privileged);
    void printHelpWithQtOptions();
    int refuseSessionWithoutDisplay();

    const QStringList m_arguments;
    QCommandLineParser m_parser;
    const QCommandLineOption m_helpOption;
    const QCommandLineOption m_versionOption;
    const QCommandLineOption m_helpNetworkInstall;
    const QCommandLineOption m_helpNetworkOtpInstall;
    const QCommandLineOption m_helpNetworkPkiWithOtpInstall;
    const QCommandLineOption m_helpLocalPkiInstall;
    const QCommandLineOption m_networkInstall;
    const QCommandLineOption m_cert;
    const QCommandLineOption m_rdpServer;
    const QCommandLineOption m_rdpPort;
    const QCommandLineOption m_profileUser;
    const QCommandLineOption m_profileHost;
    const QCommandLineOption m_pin;
    const QCommandLineOption m_slotId;
    const QCommandLineOption m_smartcardRdp;
    const QCommandLineOption m_generateProfile;
    const QCommandLineOption m_rewrite;
    const QCommandLineOption m_password;
    const QCommandLineOption m_domain;
    const QCommandLineOption m_missingDeps;
    const QCommandLineOption m_qzGreeter;
    const QCommandLineOption m_qzGreeterEjectAction;
    const QCommandLineOption m_networkOtpInstall;
    const QCommandLineOption m_additionalOtp;
    const QCommandLineOption m_otpServer;
    const QCommandLineOption m_otpPort;
    const QCommandLineOption m_otpProtocol;
    const QCommandLineOption m_otpSystemId;
    const QCommandLineOption m_otpPathToApiEndpoint;
    const QCommandLineOption m_networkNoPkiInstall;
    const QCommandLineOption m_localNoPkiInstall;
    const QCommandLineOption m_localPkiInstall;
    const QCommandLineOption m_localUserName;
    const QCommandLineOption m_localCertId;
    QTextStream m_stream;
    std::unique_ptr<Executor> m_configurationHead;
    std::unique_ptr<Executor> m_sessionHead;

    bool m_parsed = false;
    // Set when the command line is refused or asks for help: the status, and
    // the text to print first.
    std::optional<int> m_earlyStatus;
    QString m_earlyText;
    QString m_parseError;
    bool m_printHelp = false;
    bool m_helpWithQtOptions = false;
};
