/*
 * Turns the command line into jobs and runs them without the wizard. The constructor registers the
 * options, parses them, checks their values and builds two chains of executors: one for a remote
 * session, one for configuring the machine. Parse errors, refusals and requests for help are only
 * recorded at that time, as an early status, and printed by runUnprivilegedModes(). That method
 * also runs the session chain, while runPrivilegedModes() runs the configuration chain. Both
 * return nothing when they had no work, which lets the caller go on to the next way of running.
 */
#include "cli.h"

#include "configuration_controller.h"
#include "dependencies_executor.h"
#include "display_mode.h"
#include "executor.h"
#include "freerdp_executor.h"
#include "global_vals.h"
#include "local_nopki_executor.h"
#include "local_pki_executor.h"
#include "logger.h"
#include "network_nopki_executor.h"
#include "network_otp_executor.h"
#include "network_pki_executor.h"
#include "profile_executor.h"
#include "qzdrovakdaemon_config.h"
#include "qzgreeter_eject_action_executor.h"
#include "qzgreeter_executer.h"
#include "remote_access_shortcut.h"
#include "slot_id.h"

#include <cstdio>

namespace {

const char kProgramVersion[] = DV_VERSION;
// Read twice: for the process timeout before a configuration chain runs, and for the daemon's
// restart after it.
const char kDaemonConfigPath[] = "/usr/local/etc/qzdrovak/qzdrovakd.conf";
// The text of printHelpExample() names this default too, so the two must change together.
const char kDefaultApiPath[] = "/api/v4.1";
// The refusal in checkOptionValues() spells this limit out in its text.
constexpr int kMaxPort = 65535;

QCommandLineOption flag(const QString& name, const QString& description)
{
    return QCommandLineOption(name, description);
}

// Without a default, value() is empty for an option that was not given. That is what lets the
// checks below test for an empty value.
QCommandLineOption valued(const QStringList& names, const QString& description, const QString& valueName,
                          const QString& defaultValue = QString())
{
    return QCommandLineOption(names, description, valueName, defaultValue);
}

// For options with a single name and no default. One that needs a default goes through the list
// form, as --rdp-port does.
QCommandLineOption valued(const QString& name, const QString& description, const QString& valueName)
{
    return valued(QStringList{ name }, description, valueName);
}

// Looked up by name, because addHelpOption() returns only the plain help option.
const char kHelpAllOption[] = "help-all";

// Qt's own texts of the parser (its refusals and the help's headings and
// built-in options): Qt has no Russian for them here, so this program's
// catalogues carry them in Qt's context and the parser speaks the language
// of the rest of the console.
[[maybe_unused]] const char* const kQtParserTexts[] = {
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown option '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown options: %1."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Missing value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unexpected value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Usage: %1"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "[options]"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Options:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Arguments:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Displays help on commandline options."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Displays help including Qt specific options."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Displays version information."),
};

} // namespace

// Needs the application object to exist, since QCoreApplication::arguments() has nothing to return
// before that.
CommandLine::CommandLine() : CommandLine(QCoreApplication::arguments()) {}

// The descriptions are translated here and stored in the options, so the translators must be
// installed before this object is made. The help and version options come back from the parser
// already registered, which is why addOptions() does not list them.
CommandLine::CommandLine(const QStringList& arguments)
    : m_arguments(arguments),
      m_helpOption(m_parser.addHelpOption()),
      m_versionOption(m_parser.addVersionOption()),
      m_helpNetworkInstall(flag(QStringLiteral("help-network-install"), tr("Пример настройки сетевой аутентификации с PKI"))),
      m_helpNetworkOtpInstall(flag(QStringLiteral("help-network-otp-install"), tr("Пример настройки сетевой аутентификации с OTP"))),
      m_helpNetworkPkiWithOtpInstall(flag(QStringLiteral("help-network-pki-with-otp-install"),
                                          tr("Пример настройки сетевой аутентификации с PKI и дополнительной OTP аутентификацией"))),
      m_helpLocalPkiInstall(flag(QStringLiteral("help-local-pki-install"), tr("Пример настройки локальной аутентификации с PKI"))),
      m_networkInstall(flag(QStringLiteral("network-install"), tr("Настройка сетевой аутентификации с PKI без графического интерфейса"))),
      m_cert(valued({ QStringLiteral("c"), QStringLiteral("cert") }, tr("Корневой сертификат сервера"), tr("Имя файла"))),
      m_rdpServer(valued(QStringLiteral("rdp-server"), tr("IP-адрес целевого RDP-сервера"), QStringLiteral("ip_address"))),
      m_rdpPort(valued({ QStringLiteral("rdp-port") }, tr("RDP-порт"), QStringLiteral("port"), QStringLiteral("3389"))),
      m_profileUser(valued(QStringLiteral("profile-user"), tr("Имя пользователя"), QStringLiteral("user_name"))),
      m_profileHost(valued(QStringLiteral("profile-host"), tr("Название сервера"), QStringLiteral("host_name"))),
      m_pin(valued(QStringLiteral("pin"), tr("PIN-код пользователя"), tr("Введите PIN"))),
      m_slotId(valued(QStringLiteral("slot-id"),
                      tr("Идентификатор слота, шестнадцатеричный, как 11 или 0x11 (слот 17 в десятичной записи)"),
                      QStringLiteral("slot_id"))),
      m_smartcardRdp(flag(QStringLiteral("smartcard-rdp"), tr("Удаленный доступ по электронному ключу"))),
      m_generateProfile(flag(QStringLiteral("generate-profile"), tr("Сгенерировать профиль"))),
      m_rewrite(flag(QStringLiteral("rewrite"), tr("Переписать профиль если таковой уже существует"))),
      m_password(valued(QStringLiteral("password"), tr("Пароль профиля"), QStringLiteral("password"))),
      m_domain(valued(QStringLiteral("domain"), tr("Название домена"), QStringLiteral("domain"))),
      m_missingDeps(flag(QStringLiteral("missing-deps"), tr("Список зависимостей для настройки сетевой аутентификации"))),
      m_qzGreeter(valued(QStringLiteral("qz-greeter"), tr("Включить/Выключить тему входа Drovak"), QStringLiteral("on/off"))),
      m_qzGreeterEjectAction(valued(QStringLiteral("qz-greeter-eject-action"),
                                    tr("Действия при извлечении электронного ключа Orvane. Доступные действия: 0 - Бездействие, "
                                       "1 - Блокировать сессию пользователя, 2 - Выключить компьютер"),
                                    QStringLiteral("action"))),
      m_networkOtpInstall(flag(QStringLiteral("network-otp-install"), tr("Настройка OTP аутентификации без графического интерфейса"))),
      m_additionalOtp(flag(QStringLiteral("additional-otp"),
                           tr("Настройка дополнительной OTP аутентификации, для сетевой аутентификации с pki"))),
      m_otpServer(valued(QStringLiteral("otp-server"), tr("Адрес Kelvor-сервера"), QStringLiteral("ip_address/host_name"))),
      m_otpPort(valued(QStringLiteral("otp-port"), tr("Порт Kelvor-сервера"), QStringLiteral("port"))),
      m_otpProtocol(valued(QStringLiteral("otp-protocol"), tr("Протокол подключения"), QStringLiteral("HTTP/HTTPS"))),
      m_otpSystemId(valued(QStringLiteral("otp-systemId"), tr("Строковый идентификатор внешней системы"), QStringLiteral("systemId"))),
      m_otpPathToApiEndpoint(valued(QStringLiteral("otp-path-to-api-endpoint"), tr("Путь до api endpoint"),
                                    QStringLiteral("pathToApiEndpoint"))),
      m_networkNoPkiInstall(flag(QStringLiteral("network-no-pki-install"),
                                 tr("Настройка сетевой аутентификации без PKI без графического интерфейса"))),
      m_localNoPkiInstall(flag(QStringLiteral("local-no-pki-install"),
                               tr("Настройка локальной аутентификации без PKI без графического интерфейса"))),
      m_localPkiInstall(flag(QStringLiteral("local-pki-install"), tr("Настройка локальной аутентификации с PKI без графического интерфейса"))),
      m_localUserName(valued(QStringLiteral("local-user-name"), tr("Имя локального пользователя"), QStringLiteral("user_name"))),
      m_localCertId(valued(QStringLiteral("local-cert-id"), tr("Идентификатор сертификата, который будет привязан к пользователю"),
                           QStringLiteral("cert_id"))),
      m_stream(stdout, QIODevice::ReadWrite)
{
    // The log writes UTF-8 whatever the locale; this stream does the same.
    m_stream.setCodec("UTF-8");
    // The order matters: the parser rejects an option it has not been told about, and parse() goes
    // on to build the chains from the result.
    addOptions();
    parse(arguments);
}

CommandLine::~CommandLine()
{
    // The executors hold a pointer to m_stream. Releasing both chains in the destructor's body
    // happens before any member is destroyed, whatever order the class declares them in.
    m_sessionHead.reset();
    m_configurationHead.reset();
}

void CommandLine::addOptions()
{
    m_parser.setApplicationDescription(
        tr("Пароль и PIN-код, заданные в командной строке (--password, --pin), видны другим пользователям "
           "системы, пока программа запускается."));
    // A new option has to be added here as well as in the constructor. Left out, it would be
    // refused as unknown on the command line.
    m_parser.addOptions({ m_helpNetworkInstall, m_helpNetworkOtpInstall, m_helpNetworkPkiWithOtpInstall,
                          m_helpLocalPkiInstall, m_networkInstall, m_cert, m_rdpServer, m_rdpPort, m_profileUser,
                          m_profileHost, m_pin, m_slotId, m_smartcardRdp, m_generateProfile, m_rewrite, m_password,
                          m_domain, m_missingDeps, m_qzGreeter, m_qzGreeterEjectAction, m_networkOtpInstall,
                          m_additionalOtp, m_otpServer, m_otpPort, m_otpProtocol, m_otpSystemId,
                          m_otpPathToApiEndpoint, m_networkNoPkiInstall, m_localNoPkiInstall, m_localPkiInstall,
                          m_localUserName, m_localCertId });
}

void CommandLine::parse(const QStringList& arguments)
{
    // Further file names after one --cert are more certificate files.
    m_parser.addPositionalArgument(QStringLiteral("files"), tr("Корневой сертификат сервера"),
                                   QStringLiteral("[files...]"));
    // parse() reports failure by its result, where process() would print the error and end the
    // process itself. After a failure the chains are not built and both heads stay null, so later
    // code tests the pointers before using them.
    if (!m_parser.parse(arguments)) {
        // The reason goes to standard error, as a shell user expects it.
        m_earlyStatus = 1;
        m_parseError = m_parser.errorText();
        m_printHelp = true;
        return;
    }
    m_helpWithQtOptions = m_parser.isSet(QLatin1String(kHelpAllOption));
    if (m_parser.isSet(m_helpOption) || m_helpWithQtOptions) {
        m_earlyStatus = 0;
        m_printHelp = true;
        return;
    }
    // Set only when the parser accepted the arguments and no general help was asked for;
    // buildExecutorChain() adds no job without it.
    m_parsed = true;
    buildExecutorChain();
}

bool CommandLine::createRemoteAccessShortcut(const QString& user, const QString& host, const QString& server,
                                             const QString& port, const QString& slotId, const QString& targetPath,
                                             bool smartcard) const
{
    return RemoteAccessShortcut::forSession(user, host, server, port, slotId, smartcard).write(targetPath);
}

QString CommandLine::optionWithValue(const QString& name)
{
    return name + QStringLiteral("=");
}

// The order decides what wins when several things are asked for: full help, then the recorded
// early answer, then the version, then an example, then the session. An empty result means none of
// them applied.
std::optional<int> CommandLine::runUnprivilegedModes()
{
    if (m_helpWithQtOptions)
        printHelpWithQtOptions();
    // Tests whether a status is present, not whether it is nonzero: help records 0 and still has
    // to end here. A refusal by validate() leaves m_printHelp false, so its message is printed
    // without the help.
    if (m_earlyStatus) {
        // The help's first line names the program as it was started.
        m_stream << (m_printHelp ? m_parser.helpText() : m_earlyText);
        m_stream.flush();
        // The reason comes last, where a terminal leaves it in sight: the
        // help above it is longer than a screen.
        if (!m_parseError.isEmpty()) {
            QTextStream errors(stderr);
            errors.setCodec("UTF-8");
            errors << m_parseError << "\n";
        }
        return m_earlyStatus;
    }
    if (printVersion() || printHelpExample())
        return 0;
    // The head is an empty executor that only starts the chain, so hasNext() tells whether a job
    // was added.
    if (m_sessionHead && m_sessionHead->hasNext()) {
        if (!messageBoxesVisible())
            return refuseSessionWithoutDisplay();
        return runChain(*m_sessionHead, false);
    }
    return std::nullopt;
}

// Qt keeps the list of its own options to itself: only its parser can print
// them, and it ends the process when it has.
void CommandLine::printHelpWithQtOptions()
{
    m_stream.flush();
    // Only the program name and the help option are passed on, so nothing else on the command line
    // can make the parser stop with an error instead. value(0) gives an empty name if the list is
    // empty.
    m_parser.process(QStringList{ m_arguments.value(0), QLatin1String("--") + QLatin1String(kHelpAllOption) });
}

// The session asks for the PIN and reports in windows: where no window can
// be seen, it would wait for ever on the first of them.
int CommandLine::refuseSessionWithoutDisplay()
{
    log(LogError, tr("Сессия удаленного доступа не может быть открыта без дисплея: окна ввода PIN-кода и сообщений "
                     "некуда показать (не задан DISPLAY или WAYLAND_DISPLAY)."));
    return 1;
}

// False when the run ends with printed text or has a configuration job, both of which work on a
// console. A remote session needs windows, and a start with no mode at all also answers true. For
// example, --version gives false and an empty command line gives true.
bool CommandLine::needsDisplay() const
{
    if (m_earlyStatus || isHelpExampleRequested())
        return false;
    return !(m_configurationHead && m_configurationHead->hasNext());
}

std::optional<int> CommandLine::runPrivilegedModes()
{
    // The head is null after a parse error or a request for help, and has no next job when no
    // configuration was asked for or validation refused it.
    if (!m_configurationHead || !m_configurationHead->hasNext())
        return std::nullopt;
    // The console jobs wait for their external commands as long as the
    // daemon settings say, like the wizard's.
    QzdrovakDaemonConfig daemonConfig{ QLatin1String(kDaemonConfigPath) };
    GlobalVals::instance()->setProcessTimeoutMsecs(daemonConfig.maxProcWaitForFinishedMsecs());
    return runChain(*m_configurationHead, true);
}

// Runs a chain and turns its end into an exit status. A job stops the chain by throwing ChainEnd,
// whose status is returned; the head's closing message is then skipped, because it reports
// success. Any other exception passes on to the caller, but only after finishChain() has run.
int CommandLine::runChain(Executor& head, bool privileged)
{
    int status = 0;
    try {
        head.execute();
        head.printMessage();
    } catch (const ChainEnd& end) {
        status = end.status;
    } catch (...) {
        finishChain(privileged);
        throw;
    }
    finishChain(privileged);
    return status;
}

// The one way out of a chain, whatever ended it.
void CommandLine::finishChain(bool privileged)
{
    // Two buffers are emptied in turn: m_stream passes its text to stdout, then stdout passes it
    // to the system. The other way round, the last text could stay behind in the second buffer.
    m_stream.flush();
    std::fflush(stdout);
    // A session chain stops here and leaves the settings and the daemon alone.
    if (!privileged)
        return;
    openAuthLocalCache()->sync();
    GlobalVals* globals = GlobalVals::instance();
    // Checked after a failed chain too, since a job may have asked for the restart before a later
    // one ended the chain.
    if (globals->daemonRestartNeeded()) {
        // A token-removal action changed: the daemon reads it only when it
        // starts, as after the wizard.
        QzdrovakDaemonConfig daemonConfig{ QLatin1String(kDaemonConfigPath) };
        ConfigurationController controller(nullptr, &daemonConfig);
        controller.restartDaemon();
    }
}

bool CommandLine::printVersion()
{
    if (!m_parser.isSet(m_versionOption))
        return false;
    printLine(&m_stream, tr("Текущая версия: ") + QLatin1String(kProgramVersion));
    return true;
}

bool CommandLine::printHelpExample()
{
    // The first option that matches wins, so one run prints one example even if several were asked
    // for.
    if (m_parser.isSet(m_helpNetworkInstall)) {
        printLine(&m_stream, tr("Пример настройки сетевой аутентификации с PKI: ./qzdrovak --network-install --cert "
                                "'/home/admin/123.cer' '/home/admin/321.cer'"));
    } else if (m_parser.isSet(m_helpNetworkOtpInstall)) {
        printLine(&m_stream, tr("Пример настройки сетевой аутентификации с OTP: ./qzdrovak --network-otp-install "
                                "--otp-server '192.168.1.1' --otp-port '1234' --otp-protocol 'HTTPS' --otp-systemId 'Drovak'"));
    } else if (m_parser.isSet(m_helpNetworkPkiWithOtpInstall)) {
        printLine(&m_stream, tr("Пример настройки сетевой аутентификации с PKI с дополнительной OTP аутентификацией: "
                                "./qzdrovak --network-install --cert '/home/admin/123.cer' '/home/admin/321.cer' "
                                "--additional-otp --otp-server '192.168.1.1' --otp-port '1234' --otp-protocol 'HTTPS' "
                                "--otp-systemId 'Drovak' --otp-path-to-api-endpoint "
                                "'/KelvorEngine/Default/AuthenticationService/rest'"));
        printLine(&m_stream, QStringLiteral("--otp-path-to-api-endpoint - необязательный параметр, по умолчанию - '/api/v4.1'"));
    } else if (m_parser.isSet(m_helpLocalPkiInstall)) {
        printLine(&m_stream, tr("Пример настройки локальной аутентификации с PKI: ./qzdrovak --local-pki-install "
                                "--local-user-name 'userName' --local-cert-id"));
        printLine(&m_stream, tr("Cert id можно получить командой 'pkcs11-tool --module /lib64/libqzPKCS11-2.so -O'"));
    } else {
        return false;
    }
    return true;
}

bool CommandLine::isHelpExampleRequested() const
{
    // Has to name the options that printVersion() and printHelpExample() answer. One missing here
    // would let buildExecutorChain() check and build jobs, and needsDisplay() could ask for a
    // display just to print text.
    return m_parser.isSet(m_helpNetworkInstall) || m_parser.isSet(m_helpNetworkOtpInstall)
           || m_parser.isSet(m_helpNetworkPkiWithOtpInstall) || m_parser.isSet(m_helpLocalPkiInstall)
           || m_parser.isSet(m_versionOption);
}

// An option written with an empty value, such as --pin=, counts as not given. When an option is
// repeated, the parser's value() returns the last one.
bool CommandLine::given(const QCommandLineOption& option) const
{
    return m_parser.isSet(option) && !m_parser.value(option).isEmpty();
}

bool CommandLine::otpValuesGiven() const
{
    // The path to the API endpoint is not among them, because it has a default.
    return given(m_otpServer) && given(m_otpPort) && given(m_otpProtocol) && given(m_otpSystemId);
}

// Records why the command line is turned down and returns false, so that a check can refuse and
// leave in one statement. Nothing is printed here: runUnprivilegedModes() prints the text and
// returns the status 1.
bool CommandLine::refuse(const QString& message)
{
    m_earlyStatus = 1;
    m_earlyText += message + QStringLiteral("\n");
    return false;
}

bool CommandLine::checkConflictingModes()
{
    // Counts modes that have what they need. --network-install with a certificate plus
    // --local-no-pki-install makes 2 and is refused here; without the certificate the count is 1
    // and checkRequiredOptions() refuses instead. --additional-otp is not counted, since it
    // extends --network-install rather than competing with it.
    const int modes = int(isNetworkInstallRequested()) + int(isNetworkOtpInstallRequested())
                      + int(isNetworkNoPkiInstallRequested()) + int(isLocalNoPkiInstallRequested())
                      + int(isLocalPkiInstallRequested());
    if (modes < 2)
        return true;
    return refuse(tr("Введена неправильная команда: попытка настроить одновременно несколько типов аутентификации."));
}

bool CommandLine::checkProfileOptions()
{
    // False has two meanings: no profile was asked for, or one was and a value is missing. Only
    // the second records a refusal, so validate() tests the option itself before it takes false as
    // an error.
    if (!m_parser.isSet(m_generateProfile))
        return false;
    if (!given(m_slotId))
        return refuse(tr("Не задан идентификатор слота slot-id"));
    if (!given(m_pin))
        return refuse(tr("Не задан PIN-код"));
    // Without a domain the profile is a local one, for this machine.
    for (const QCommandLineOption* option : { &m_profileUser, &m_password }) {
        if (!given(*option))
            return refuse(tr("Не задан ключевой параметр %1").arg(option->names().constFirst()));
    }
    return true;
}

bool CommandLine::isRdpSessionRequested() const
{
    // The port is judged by its value alone because it has a default: given() would be false for a
    // command line that relies on 3389. Writing --rdp-port= still empties it and fails the test.
    return m_parser.isSet(m_rdpServer) && m_parser.isSet(m_slotId) && given(m_rdpServer) && given(m_slotId)
           && !m_parser.value(m_rdpPort).isEmpty() && given(m_profileHost);
}

bool CommandLine::isNetworkInstallRequested() const
{
    // The mode's option alone is not enough here; checkRequiredOptions() turns the incomplete
    // request into a message.
    return m_parser.isSet(m_networkInstall) && !certificateFiles().isEmpty();
}

bool CommandLine::isNetworkOtpInstallRequested() const
{
    return m_parser.isSet(m_networkOtpInstall) && otpValuesGiven();
}

bool CommandLine::isAdditionalOtpRequested() const
{
    return m_parser.isSet(m_additionalOtp) && otpValuesGiven();
}

bool CommandLine::isLocalNoPkiInstallRequested() const
{
    return m_parser.isSet(m_localNoPkiInstall);
}

bool CommandLine::isNetworkNoPkiInstallRequested() const
{
    return m_parser.isSet(m_networkNoPkiInstall);
}

bool CommandLine::isLocalPkiInstallRequested() const
{
    return m_parser.isSet(m_localPkiInstall) && m_parser.isSet(m_localUserName) && m_parser.isSet(m_localCertId);
}

bool CommandLine::checkGreeterOption() const
{
    // Tells only that the option is present. Its value is checked in checkOptionValues(), before
    // any job is built from it.
    return m_parser.isSet(m_qzGreeter);
}

bool CommandLine::checkGreeterEjectActionOption() const
{
    return m_parser.isSet(m_qzGreeterEjectAction);
}

QStringList CommandLine::certificateFiles() const
{
    QStringList files;
    // With --cert a.cer b.cer the parser takes a.cer as the option's value and b.cer as a
    // positional argument, so both lists are joined. Empty names are dropped.
    for (const QString& file : m_parser.values(m_cert) + m_parser.positionalArguments()) {
        if (!file.isEmpty())
            files << file;
    }
    // Loose file names count only after a --cert: b.cer on its own gives an empty list.
    return m_parser.values(m_cert).isEmpty() ? QStringList() : files;
}

// Runs before any job is built and stops at the first refusal. The code that builds the chains
// relies on it and does not check the values again.
bool CommandLine::validate()
{
    if (!checkConflictingModes())
        return false;
    if (m_parser.isSet(m_generateProfile) && !checkProfileOptions())
        return false;
    return checkRequiredOptions() && checkOptionValues();
}

// A mode asked for without what it needs would otherwise be silently dropped.
bool CommandLine::checkRequiredOptions()
{
    if (m_parser.isSet(m_networkInstall) && !isNetworkInstallRequested())
        return refuse(tr("Не задан корневой сертификат сервера (--cert)"));
    if (m_parser.isSet(m_additionalOtp) && !m_parser.isSet(m_networkInstall))
        return refuse(tr("Флаг --additional-otp используется только вместе с --network-install"));
    // The check above has already tied --additional-otp to --network-install, so only the server
    // values remain to be tested.
    if ((m_parser.isSet(m_networkOtpInstall) || m_parser.isSet(m_additionalOtp)) && !otpValuesGiven())
        return refuse(tr("Не задан один из параметров OTP (otp-server, otp-port, otp-protocol, otp-systemId)"));
    if (m_parser.isSet(m_localPkiInstall)) {
        // Named as for a profile: the administrator sees which one to add.
        for (const QCommandLineOption* option : { &m_localUserName, &m_localCertId }) {
            if (!m_parser.isSet(*option))
                return refuse(tr("Не задан ключевой параметр %1").arg(option->names().constFirst()));
        }
    }
    // No other mode reads them: given with one, they would be ignored.
    if ((m_parser.isSet(m_localUserName) || m_parser.isSet(m_localCertId)) && !m_parser.isSet(m_localPkiInstall))
        return refuse(tr("Параметры --local-user-name и --local-cert-id используются только вместе с --local-pki-install"));
    return checkSessionOptions();
}

bool CommandLine::checkSessionOptions()
{
    // Either option commits the user to a session. --smartcard-rdp alone is therefore refused for
    // the missing --rdp-server rather than ignored.
    if (!m_parser.isSet(m_rdpServer) && !m_parser.isSet(m_smartcardRdp))
        return true;
    // Tests the values, not whether the options were written, so the default port passes.
    for (const QCommandLineOption* option : { &m_rdpServer, &m_rdpPort, &m_slotId, &m_profileHost }) {
        if (m_parser.value(*option).isEmpty())
            return refuse(tr("Не задан параметр сессии удаленного доступа --%1").arg(option->names().constFirst()));
    }
    return true;
}

// Values that would otherwise be read as something else (0 for a word).
bool CommandLine::checkOptionValues()
{
    if (m_parser.isSet(m_qzGreeter) && m_parser.value(m_qzGreeter) != QLatin1String("on")
        && m_parser.value(m_qzGreeter) != QLatin1String("off"))
        return refuse(tr("Укажите в качестве параметра флага --qz-greeter=<on/off>"));
    if (m_parser.isSet(m_qzGreeterEjectAction)) {
        bool ok = false;
        const int action = m_parser.value(m_qzGreeterEjectAction).toInt(&ok, 10);
        // The conversion must be tested apart from the range: a word converts to 0, which is a
        // valid action. Base 10 also turns down a form such as 0x1.
        if (!ok || action < 0 || action > 2)
            return refuse(tr("Укажите в качестве параметра флага --qz-greeter-eject-action=<0 - Бездействие, 1 - "
                             "Блокировать сессию пользователя, 2 - Выключить компьютер>"));
    }
    // An empty value is let through here; the profile and session checks refuse it where a slot is
    // needed.
    if (given(m_slotId) && !SlotId::parse(m_parser.value(m_slotId)))
        return refuse(tr("Идентификатор слота slot-id должен быть шестнадцатеричным числом"));
    if (m_parser.isSet(m_otpProtocol)) {
        // Upper case serves only this comparison, so "https" is accepted. The executor receives
        // the text as it was typed.
        const QString protocol = m_parser.value(m_otpProtocol).toUpper();
        if (protocol != QLatin1String("HTTP") && protocol != QLatin1String("HTTPS"))
            return refuse(tr("Протокол подключения должен быть HTTP или HTTPS"));
    }
    if (m_parser.isSet(m_otpPort)) {
        bool ok = false;
        const int port = m_parser.value(m_otpPort).toInt(&ok, 10);
        // 65535 passes, while 0, 65536 and an empty value are refused. This applies whenever the
        // option is written, even without an OTP mode.
        if (!ok || port < 1 || port > kMaxPort)
            return refuse(tr("Порт Kelvor-сервера должен быть числом от 1 до 65535"));
    }
    return true;
}

// Adds the login theme and the token-removal action that accompany a logon mode, unless the user
// chose them. A choice made on the command line is left to buildExecutorChain(), which appends it
// after the logon modes.
void CommandLine::addGreeterExecutors()
{
    if (!checkGreeterOption()) {
        // The request kind tells the executor that "on" is this program's default and not the
        // user's wish.
        m_configurationHead->appendNext(
            std::make_shared<QzGreeterExecuter>(&m_stream, QStringLiteral("on"), QzGreeterExecuter::Request::Default));
        m_configurationHead->setMessage(tr("Конфигурирование успешно завершено, требуется перезагрузка"));
    }
    // Action 1 is locking the user's session, as the option's description lists it.
    if (!checkGreeterEjectActionOption())
        m_configurationHead->appendNext(std::make_shared<QzGreeterEjectActionExecutor>(&m_stream, 1));
}

// Fills at most one of the two chains. The modes are tried in a fixed order, and a profile, a
// session or the dependency list each end the search, so other modes given with them add no job.
// The logon modes and the greeter options can be combined.
void CommandLine::buildExecutorChain()
{
    m_configurationHead = std::make_unique<Executor>();
    m_sessionHead = std::make_unique<Executor>();
    // Both heads exist by now, so leaving here gives two empty chains, which the run methods read
    // as no work.
    if (!m_parsed || isHelpExampleRequested() || !validate())
        return;
    if (checkProfileOptions()) {
        // The parsed slot is used without a test: validate() has refused a missing or malformed
        // one before this point. The same holds for the session below.
        m_configurationHead->appendNext(std::make_shared<ProfileExecutor>(
            &m_stream, *SlotId::parse(m_parser.value(m_slotId)), m_parser.value(m_pin), m_parser.value(m_profileUser),
            m_parser.value(m_password), m_parser.value(m_domain), m_parser.isSet(m_rewrite)));
        return;
    }
    if (isRdpSessionRequested()) {
        // The session chain has this one member; it runs as the invoking user.
        m_sessionHead->appendNext(std::make_shared<FreeRDPExecutor>(
            m_parser.value(m_profileUser), m_parser.value(m_rdpServer), m_parser.value(m_profileHost),
            m_parser.value(m_rdpPort), *SlotId::parse(m_parser.value(m_slotId)), true, m_parser.isSet(m_smartcardRdp)));
        return;
    }
    if (m_parser.isSet(m_missingDeps)) {
        m_configurationHead->appendNext(std::make_shared<DependenciesExecutor>(&m_stream));
        return;
    }
    // The logon modes come first, so the greeter settings the user chose are applied after them.
    // With only --qz-greeter=off, this adds nothing and the greeter job stands alone.
    appendLogonModes();
    if (checkGreeterOption()) {
        m_configurationHead->appendNext(std::make_shared<QzGreeterExecuter>(&m_stream, m_parser.value(m_qzGreeter),
                                                                            QzGreeterExecuter::Request::Explicit));
        m_configurationHead->setMessage(tr("Конфигурирование успешно завершено, требуется перезагрузка"));
    }
    if (checkGreeterEjectActionOption()) {
        m_configurationHead->appendNext(
            std::make_shared<QzGreeterEjectActionExecutor>(&m_stream, m_parser.value(m_qzGreeterEjectAction).toInt()));
    }
}

// Adds the jobs of the logon mode in the order they will run. Since conflicting modes were refused
// earlier, the one pair that can occur is --network-install with --additional-otp, where the PKI
// job comes before the OTP job.
void CommandLine::appendLogonModes()
{
    Executor& head = *m_configurationHead;
    if (isNetworkInstallRequested()) {
        // The user name and password are optional in this mode and reach the executor empty when
        // not given.
        head.appendNext(std::make_shared<NetworkPkiExecutor>(&m_stream, certificateFiles(), m_parser.value(m_profileUser),
                                                             m_parser.value(m_password)));
        addGreeterExecutors();
    }
    if (isNetworkOtpInstallRequested() || (isNetworkInstallRequested() && isAdditionalOtpRequested())) {
        // The default is used only when the option is absent; written with an empty value, the
        // empty path is passed on.
        const QString path = m_parser.isSet(m_otpPathToApiEndpoint) ? m_parser.value(m_otpPathToApiEndpoint)
                                                                     : QLatin1String(kDefaultApiPath);
        // The first flag tells the executor which case it has: true for OTP as the logon mode
        // itself, false for OTP added to PKI.
        head.appendNext(std::make_shared<NetworkOtpExecutor>(
            &m_stream, isNetworkOtpInstallRequested(), m_parser.value(m_otpServer), m_parser.value(m_otpPort),
            m_parser.value(m_otpProtocol), m_parser.value(m_otpSystemId), path));
        addGreeterExecutors();
    }
    if (isLocalNoPkiInstallRequested()) {
        head.appendNext(std::make_shared<LocalNoPkiExecutor>(&m_stream));
        addGreeterExecutors();
    }
    if (isNetworkNoPkiInstallRequested()) {
        head.appendNext(std::make_shared<NetworkNoPkiExecutor>(&m_stream));
        addGreeterExecutors();
    }
    if (isLocalPkiInstallRequested()) {
        head.appendNext(std::make_shared<LocalPkiExecutor>(&m_stream, m_parser.value(m_localUserName),
                                                           m_parser.value(m_localCertId)));
        addGreeterExecutors();
    }
}
