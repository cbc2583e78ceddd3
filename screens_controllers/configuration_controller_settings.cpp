// The settings the wizard edits beside the logon modes: the update server,
// the logon daemon's token-removal actions, the greeter's logon theme and the
// OTP logon module's settings file.

#include "configuration_controller.h"

#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "process_runner.h"
#include "qml_call_guard.h"
#include "qzdrovak_config.h"
#include "qzdrovakdaemon_config.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

namespace {

const char* const kOtpSettingsPath = "/usr/local/etc/qzdrovak/otp-auth.conf";
const char* const kGreeterSettingsPath = "/etc/xdg/Pellworks/qz-greeter.conf";
const char* const kThemeTool = "qz-greeter.py";
// In milliseconds: 30000 is half a minute.
const int kDigTimeoutMsecs = 30000;

// Offered by getOtpPathsToApiEndpoint() when the settings file holds no list of its own. The list
// is built on the first call and shared afterwards, hence the const reference.
const QStringList& defaultApiEndpoints()
{
    static const QStringList paths{QStringLiteral("/KelvorEngine/Default/AuthenticationService/rest"),
                                   QStringLiteral("/api/v4.1")};
    return paths;
}

// Turns a null settings pointer into an exception with a message for the user. Call it inside a
// guardedCall body, where the exception becomes the error signal and the method's fallback value.
template <typename Settings>
Settings& required(Settings* settings)
{
    if (settings == nullptr)
        throw DVException(QCoreApplication::translate("ConfigurationController", "Файл настроек не загружен"));
    return *settings;
}

// QSettings reports a failed write only through its status after sync().
void syncOrThrow(QSettings& settings)
{
    // setValue() changes only the values in memory; sync() forces the write now, so that status()
    // can tell its outcome before the caller reports success.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw DVException(QCoreApplication::translate("ConfigurationController", "Не удалось записать файл настроек %1")
                              .arg(settings.fileName()));
}

// Anything Qt's INI writer would not write byte for byte: it quotes values
// with , ; = or blanks at the ends, escapes quotes, backslashes, control and
// non-ASCII characters, and doubles a leading "@".
bool iniWritesUnchanged(const QString& value)
{
    // Blanks inside a value are fine, at the ends they are not: "a b" passes, " ab" and "@ab" do
    // not. An empty value passes, since no check here finds anything to refuse.
    if (value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char('@')))
        return false;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        // Leaves the printable ASCII range 0x20 to 0x7e; the delete character 0x7f is refused
        // together with the non-ASCII ones.
        if (u < 0x20 || u >= 0x7f)
            return false;
        if (QStringLiteral(",;=\"\\").contains(c))
            return false;
    }
    return true;
}

// The list model's "text" role (the QML combo box's elements), or the display
// role of a model without one.
int textRole(const QAbstractItemModel& model)
{
    // Role numbers are chosen by the model, so the role is looked up by its name rather than by a
    // fixed number.
    const QHash<int, QByteArray> roles = model.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == "text")
            return it.key();
    }
    return Qt::DisplayRole;
}

// Accepts either a list model passed as an object or a plain list of strings. Anything else
// throws, so that an unknown form is not mistaken for an empty list.
QStringList endpointList(const QVariant& value)
{
    // A variant that holds no object gives a null pointer here, and qobject_cast passes null
    // through, so plain lists fall to the next check.
    if (auto* model = qobject_cast<QAbstractItemModel*>(value.value<QObject*>())) {
        QStringList paths;
        const int role = textRole(*model);
        for (int row = 0; row < model->rowCount(); ++row)
            paths << model->data(model->index(row, 0), role).toString();
        return paths;
    }
    // A single string would convert to a list of one element; it is excluded by type and ends in
    // the exception below.
    if (value.canConvert<QStringList>() && value.type() != QVariant::String)
        return value.toStringList();
    throw DVException(
        QCoreApplication::translate("ConfigurationController", "Список путей API задан в неизвестном виде"));
}

} // namespace

QString ConfigurationController::otpSettingsPath()
{
    return QString::fromLatin1(kOtpSettingsPath);
}

QString ConfigurationController::greeterSettingsPath()
{
    return QString::fromLatin1(kGreeterSettingsPath);
}

bool ConfigurationController::enableUpdate(QString server_ip, QString server_port, bool enable_autoupdate)
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [&] {
        QzdrovakConfig& config = required(m_config);
        config.setServer(server_ip + QLatin1Char(':') + server_port);
        config.setAutoUpdate(enable_autoupdate);
        // Both setters have run by now, and nothing here puts the earlier values back when the
        // save fails.
        if (!config.save())
            throw DVException(tr("Не удалось записать файл конфигурации"));
        return true;
    });
}

QString ConfigurationController::getUpdateServerIP()
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, QString(),
                       [this] { return required(m_config).server().split(QLatin1Char(':')).value(0); });
}

// value(1) answers an empty string when the stored text has no colon, where indexing the list
// would go out of range.
QString ConfigurationController::getUpdateServerPort()
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, QString(),
                       [this] { return required(m_config).server().split(QLatin1Char(':')).value(1); });
}

bool ConfigurationController::getUpdateEnableAutoupdate()
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false,
                       [this] { return required(m_config).autoUpdate(); });
}

// Hands the value to the daemon settings without calling save(); updateConfig() does that for this
// action and the remote one together, so call it after the setters.
void ConfigurationController::setTokenEjectAction(int action)
{
    guardedCall(QString(), [this](const QString& m) { emit error(m); },
                [&] { required(m_daemonConfig).setActionOnTokenDisabled(action); });
}

// -1 is the fallback for settings that are not loaded or a read that throws; callers must not take
// it for an action.
int ConfigurationController::getTokenEjectAction()
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, -1,
                       [this] { return required(m_daemonConfig).actionOnTokenDisabled(); });
}

void ConfigurationController::setTokenEjectActionRemote(int action)
{
    guardedCall(QString(), [this](const QString& m) { emit error(m); },
                [&] { required(m_daemonConfig).setActionOnTokenDisabledRemote(action); });
}

int ConfigurationController::getTokenEjectActionRemote()
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, -1,
                       [this] { return required(m_daemonConfig).actionOnTokenDisabledRemote(); });
}

// Saves what the token-removal setters have put into the daemon settings. The daemon is not
// restarted here.
bool ConfigurationController::updateConfig()
{
    const QString failure = tr("Ошибка сохранения конфигурации в конфигурационный файл демона: %1");
    // Every message passes through the common text, so the user also learns which file was
    // concerned. The handler refers to the local string and is valid only during this call.
    return guardedCall(QString(), [this, &failure](const QString& m) { emit error(failure.arg(m)); }, false, [this] {
                           if (!required(m_daemonConfig).save())
                               throw DVException(tr("Ошибка в процессе записи данных в конфигурационный файл"));
                           return true;
                       });
}

// Either package name is enough; the second is looked up only when the first is not installed.
bool ConfigurationController::checkedQzLightdmGreeterPackage()
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [] {
        return isPackageInstalled(QStringLiteral("qz_lightdm_greeter"))
               || isPackageInstalled(QStringLiteral("dmgreet-orvane"));
    });
}

// Runs the theme tool with "-s on" or "-s off". A tool that fails is written to the log and
// answers false; the error signal is used only when an exception is thrown.
bool ConfigurationController::managmentThemeAuth(bool on)
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [on] {
        const ProcessResult result = runProgram(QString::fromLatin1(kThemeTool),
                                                {QStringLiteral("-s"), on ? QStringLiteral("on") : QStringLiteral("off")});
        // A tool that never started or crashed has not switched the theme
        // either, whatever exit code QProcess would report for it.
        if (!result.succeeded()) {
            // The tool's own words are preferred; the runner's text fills in when the tool wrote
            // nothing, as when it could not be started.
            QString reason = QString::fromUtf8(result.standardError).trimmed();
            if (reason.isEmpty())
                reason = result.errorText;
            // Both values go into one arg() call, so a percent sign followed by a digit in the
            // tool's output is not taken for a placeholder.
            log(LogInfo, tr("Ошибка при %1 темы входа Drovakd: %2").arg(on ? tr("включении") : tr("отключении"), reason));
            return false;
        }
        log(LogInfo, tr("%1 темы входа Drovakd").arg(on ? tr("Включение") : tr("Отключение")));
        return true;
    });
}

QString ConfigurationController::otpValueProblem(QString value)
{
    if (iniWritesUnchanged(value))
        return QString();
    return tr("Допустимы только латинские буквы, цифры и знаки, кроме , ; = \" \\; значение не может начинаться с @ "
              "и начинаться или заканчиваться пробелом");
}

// Pattern and range are both needed: "+80" converts to 80 but fails the pattern, while "70000"
// fits the pattern but exceeds 65535. Text that is no number converts to 0 and is refused too.
QString ConfigurationController::otpPortProblem(QString port)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const int number = port.toInt();
    if (digits.match(port).hasMatch() && number >= 1 && number <= 65535)
        return QString();
    return tr("Порт должен быть числом от 1 до 65535");
}

// Checks come first and writes second, so a refused field leaves both settings files untouched.
// The OTP file is written before the greeter's.
bool ConfigurationController::saveOtpSettings(bool isActive, QString ip, QString port, QString protocol,
                                              QString systemId, QVariant pathsToApiEndpoint,
                                              QString currentPathToApiEndpoint, bool passIfUserNotFound,
                                              bool passIfTokensNotFound)
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [&] {
        const QList<QPair<QString, QString>> fields{{tr("Адрес сервера"), ip},
                                                   {tr("Порт"), port},
                                                   {QStringLiteral("SystemId"), systemId},
                                                   {QStringLiteral("Endpoint"), currentPathToApiEndpoint}};
        // Stops at the first field with a problem and names it in the message. An empty field
        // passes this check, but an empty port is refused by the port check below.
        for (const auto& field : fields) {
            const QString problem = otpValueProblem(field.second);
            if (!problem.isEmpty())
                throw DVException(tr("Поле \"%1\": %2").arg(field.first, problem));
        }
        const QString portProblem = otpPortProblem(port);
        if (!portProblem.isEmpty())
            throw DVException(tr("Поле \"%1\": %2").arg(tr("Порт"), portProblem));
        // Converted before any file is opened, since endpointList throws on a form it does not
        // know.
        const QStringList paths = pathsToApiEndpoint.isNull() ? QStringList() : endpointList(pathsToApiEndpoint);

        QSettings settings(otpSettingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("isActive"), isActive);
        settings.setValue(QStringLiteral("host"), ip);
        settings.setValue(QStringLiteral("port"), port);
        settings.setValue(QStringLiteral("protocol"), protocol);
        settings.setValue(QStringLiteral("systemId"), systemId);
        settings.setValue(QStringLiteral("passIfUserNotFound"), passIfUserNotFound);
        settings.setValue(QStringLiteral("passIfTokensNotFound"), passIfTokensNotFound);
        // Null means that the caller has no list to offer; writing the empty paths would wipe the
        // stored endpoints.
        if (!pathsToApiEndpoint.isNull())
            settings.setValue(QStringLiteral("pathsToApiEndpoint"), paths);
        settings.setValue(QStringLiteral("currentPathToApiEndpoint"), currentPathToApiEndpoint);
        // The OTP settings are on disk from here on: if the greeter's file then fails, the method
        // answers false with this file already changed.
        syncOrThrow(settings);

        // The greeter asks for the domain password too while OTP is in force.
        QSettings greeter(greeterSettingsPath(), QSettings::IniFormat);
        greeter.setValue(QStringLiteral("pinOnly"), false);
        syncOrThrow(greeter);
        log(LogInfo, tr("Сохранение настроек OTP [Успех]"));
        return true;
    });
}

// Changes only isActive; the server, port and endpoint values stay in the file and can still be
// read by getOtpSettings().
bool ConfigurationController::disableNetworkOtpAuth()
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [] {
        QSettings settings(otpSettingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("isActive"), false);
        syncOrThrow(settings);
        return true;
    });
}

QString ConfigurationController::digServerAddress(const QString& digOutput)
{
    static const QRegularExpression server(QStringLiteral("SERVER: (.+)#"));
    return server.match(digOutput).captured(1);
}

QString ConfigurationController::getIpDomainServer()
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, QString(), [] {
        // The runner keeps the wizard's events flowing while dig waits; an
        // unanswered query is given up after the quick commands' limit, not
        // the session's, since the administrator waits at the screen.
        RunLimits limits;
        limits.finishTimeoutMsecs = kDigTimeoutMsecs;
        // A shell is needed for the pipes. The run's outcome is not examined: if no SERVER line
        // arrives, digServerAddress answers an empty string.
        const ProcessResult result = runProgram(
            bashPath(), {QStringLiteral("-c"), QStringLiteral("hostname -d | xargs dig | grep SERVER")}, {}, limits);
        QByteArray output = result.standardOutput;
        // Everything from the first zero byte on is dropped before the output is read as text.
        const int zero = output.indexOf('\0');
        if (zero >= 0)
            output.truncate(zero);
        return digServerAddress(QString::fromUtf8(output));
    });
}

// The defaults stand in only while the key is absent; once saveOtpSettings has stored a list, that
// list is returned instead.
QStringList ConfigurationController::getOtpPathsToApiEndpoint()
{
    const QSettings settings(otpSettingsPath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("pathsToApiEndpoint"), defaultApiEndpoints()).toStringList();
}

// A missing file or key reads as false, and QSettings does not throw for it, so no guardedCall is
// needed.
bool ConfigurationController::getOtpPassIfUserNotFound()
{
    const QSettings settings(otpSettingsPath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("passIfUserNotFound"), false).toBool();
}

bool ConfigurationController::getOtpPassIfTokensNotFound()
{
    const QSettings settings(otpSettingsPath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("passIfTokensNotFound"), false).toBool();
}

QVariantMap ConfigurationController::getOtpSettings()
{
    // QSettings opens a missing file without complaint and yields blank values, so the file's
    // presence has to be asked separately.
    QVariantMap stored{{QStringLiteral("exists"), QFile::exists(otpSettingsPath())}};
    const QSettings settings(otpSettingsPath(), QSettings::IniFormat);
    // These keys must stay the same as those saveOtpSettings writes. A key that is absent comes
    // back as an empty string.
    for (const char* key : {"host", "port", "protocol", "systemId", "currentPathToApiEndpoint"})
        stored.insert(QLatin1String(key), settings.value(QLatin1String(key)).toString());
    return stored;
}
