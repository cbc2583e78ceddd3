/*
 * Runs a remote desktop session through the external xfreerdp program, with the password read from
 * a token profile or, in smartcard mode, with the PIN as the secret. execute() picks the path; a
 * profile logon is first tried by checkAuthRDPSession(), whose answer selects a session with NLA,
 * without it, or none. Both kinds of run go through runClient(), whose slots answer the client's
 * prompts and gather its output for decideCheck() or decideSession(). The prompt slot sends
 * m_password, so the token paths fill it before runClient(); finish() blanks it and leaves by
 * throwing ChainEnd.
 */
#include "freerdp_executor.h"

#include "cert_info.h"
#include "custommessagebox.h"
#include "dvexception.h"
#include "editprofilewidget.h"
#include "logger.h"
#include "slot_id.h"
#include "token.h"
#include "token_library_session.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>

#include <exception>
#include <utility>

namespace {

// Limits the start alone; once started, the client is waited for without a time limit.
constexpr int kStartTimeoutMsecs = 30000;
// The client could not be started or its end was not seen.
constexpr int kClientLost = 32;

const QLatin1String kClientProgram("xfreerdp");
// Makes the client ask for the secret on its standard error and read it
// from its standard input, even with a user name given.
const QLatin1String kSecretFromStdin("/from-stdin:force");

// Text up to the first NUL byte, as the client's output is read.
QByteArray beforeNul(const QByteArray& bytes)
{
    // Without a NUL the index is -1 and the bytes come back whole; the bytes ab, NUL, cd give ab,
    // and a leading NUL gives empty text.
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// Both deciders treat these two codes alike and then look for ERRCONNECT_LOGON_FAILURE in the
// output, which separates rejected credentials from other causes.
bool isLogonFailureCode(int code)
{
    return code == 131 || code == 134;
}

}  // namespace

FreeRDPExecutor::FreeRDPExecutor(const QString& user, const QString& server, const QString& host, const QString& port,
                                 CK_SLOT_ID slotId, bool redirectSmartcard, bool smartcardMode)
    : m_user(user),
      m_server(server),
      m_host(host),
      m_port(port),
      m_slotId(slotId),
      m_redirectSmartcard(redirectSmartcard),
      m_smartcardMode(smartcardMode)
{
}

void FreeRDPExecutor::execute()
{
    m_errorTitle = m_title.arg(m_server);
    // Finalised on every way out of the session, after the chain's rest.
    const TokenLibrarySession library(tr("Инициализация..."));
    if (!library.isInitialised()) {
        showErrorMessage(m_errorTitle + QLatin1Char('\n') + library.failureText(), QString());
        // finish() throws, so nothing below runs without an initialised library, and the jobs
        // behind this one are skipped.
        finish(1);
    }
    // An empty user name is accepted only outside smartcard mode. runWithoutToken() ends in
    // finish(), so control does not come back to the token path.
    if (!m_smartcardMode && m_user.isEmpty())
        runWithoutToken();
    int result = 1;
    // ChainEnd has no base class, so a finish() inside runWithToken() passes both handlers: a
    // cancelled PIN leaves with its own status and skips the rest of the chain. An error caught
    // here is shown first, and then the rest of the chain still runs.
    try {
        result = runWithToken();
    } catch (const DVException& error) {
        showErrorMessage(m_errorTitle, error.message);
        executeNext();
        finish(1);
    } catch (const std::exception& error) {
        showErrorMessage(m_errorTitle, QString::fromLocal8Bit(error.what()));
        executeNext();
        finish(1);
    }
    // If a later job ends the chain itself, its ChainEnd passes through here and its status takes
    // the place of result.
    executeNext();
    finish(result);
}

// Without a user name the session goes without the token: the server asks
// for the logon itself.
void FreeRDPExecutor::runWithoutToken()
{
    // Only the notice depends on the slot list; the session is started either way, after the box
    // is closed.
    if (Token::slotList().isEmpty()) {
        showNotificationMessage(QStyle::SP_MessageBoxInformation,
                                tr("Не удалось обнаружить электронный ключ Orvane. Запуск сессии удаленного доступ "
                                   "будет произведен без электронного ключа Orvane."),
                                QLatin1Char('\n') + tr("Для продолжения нажмите кнопку \"OK\""));
    }
    // m_password has not been filled on this path, so a password prompt is answered with a bare
    // line break.
    const int result = runFreeRdpSession(true);
    executeNext();
    finish(result);
}

int FreeRDPExecutor::runWithToken()
{
    // A missing token fails here, before the PIN is asked.
    SlotId::requireToken(m_slotId);
    { Token probe(m_slotId); }
    QString pin;
    // Cancelling the dialog counts as a normal end: status 0 and no session.
    if (!askPin(pin))
        finish(0);
    log(LogInfo, tr("Запуск сессии удаленного доступа [Начало]"));
    // Smartcard mode needs no stored profile and makes no trial logon; it goes straight to a
    // session without NLA.
    if (m_smartcardMode) {
        useSmartcardCertificate(pin);
        return runFreeRdpSession(true);
    }
    readProfilePassword(pin);
    // The check answers 0 for a session with NLA, 2 for one without it, and 1 when no session is
    // to follow.
    switch (checkAuthRDPSession(pin, false)) {
    case 0:
        return runFreeRdpSession(false);
    case 2:
        return runFreeRdpSession(true);
    default:
        log(LogInfo, tr("RDP сессия не будет создана!"));
        return 1;
    }
}

bool FreeRDPExecutor::askPin(QString& pin) const
{
    QInputDialog dialog;
    dialog.setWindowTitle(tr("Введите PIN"));
    dialog.setLabelText(tr("PIN: "));
    dialog.setOkButtonText(tr("OK"));
    dialog.setCancelButtonText(tr("Отмена"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The out parameter is written only after OK, so a cancelled dialog leaves the caller's string
    // as it was.
    pin = dialog.textValue();
    return true;
}

// The certificate logon: the token must hold a certificate issued to this
// very user name (letter case included); the PIN is the client's password.
void FreeRDPExecutor::useSmartcardCertificate(const QString& pin)
{
    Token token(pin, m_slotId);
    const QMap<QString, CertificateInfo> certificates = token.listCertificates();
    // The first certificate whose commonName equals m_user is enough; when none matches, or the
    // token holds none, the loop falls through to the error and finish(1).
    for (const CertificateInfo& certificate : certificates) {
        if (certificate.subjectAttribute(QStringLiteral("commonName")) == m_user) {
            log(LogDebug, QStringLiteral("using cert:\n%1").arg(certificateDescription(certificate, QStringLiteral("\n"))));
            // onFreeRdpPrompt() sends m_password at the password prompt, and +password-is-pin in
            // runFreeRdpSession() makes the client take it as the card's PIN.
            m_password = pin;
            return;
        }
    }
    showErrorMessage(m_errorTitle,
                     tr("Сертификат на электронном ключе не соответствует пользователю для которого создан сертификат"));
    finish(1);
}

void FreeRDPExecutor::readProfilePassword(const QString& pin)
{
    // The inner scope closes this Token before ensureProfile() opens its dialog, which is given
    // the PIN to work with.
    bool found = false;
    {
        Token token(pin, m_slotId);
        found = token.findProfile(m_user, m_host) != 0;
    }
    if (!found && !ensureProfile(pin, true))
        finish(1);
    // The profile is looked up afresh, because the first Token is gone and the dialog may only
    // just have created the entry. What the token holds then replaces the password that
    // ensureProfile() left in m_password.
    Token token(pin, m_slotId);
    const CK_OBJECT_HANDLE profile = token.findProfile(m_user, m_host);
    if (profile == 0)
        throw DVException(tr("Профиль не был найден на токене"));
    m_password = token.readPassword(profile);
}

QStringList FreeRDPExecutor::connectionArguments() const
{
    // An empty port falls back to 3389, the standard RDP port, so a server named srv gives
    // /v:srv:3389.
    const QString port = m_port.isEmpty() ? QStringLiteral("3389") : m_port;
    return { QStringLiteral("/v:%1:%2").arg(m_server, port), QStringLiteral("/u:%1").arg(m_user),
             QStringLiteral("/d:%1").arg(m_host) };
}

int FreeRDPExecutor::checkAuthRDPSession(const QString& pin, bool retryWithoutNla)
{
    QStringList arguments = connectionArguments();
    arguments << QStringLiteral("+auth-only") << QStringLiteral("/cert-ignore");
    // Turns NLA off for the second try, which decideCheck() makes after exit code 132.
    if (retryWithoutNla)
        arguments << QStringLiteral("-sec-nla");
    arguments << QStringLiteral("/f") << QStringLiteral("/cert-tofu");
    // runClient() fills %1 with the smartcard mode flag and %2 with the command line.
    const ClientRun run = runClient(arguments, tr("Проверка запуска xfreerdp(checkAuthRDPSession). Использование "
                                                  "сертификата: %1. Команда: %2"));
    return decideCheck(run, pin);
}

// Turns a trial run into the 0, 1 or 2 that runWithToken() switches on. It may open the profile
// dialog or run a second trial on the way, so it can change m_password.
int FreeRDPExecutor::decideCheck(const ClientRun& run, const QString& pin)
{
    if (!run.started) {
        showErrorMessage(m_errorTitle, tr("Ошибка в процессе проверки сессии удаленного доступа"));
        return 1;
    }
    if (!run.finished) {
        showErrorMessage(m_errorTitle, tr("Ошибка в процессе завершения проверки сессии удаленного доступа"));
        return 1;
    }
    // The exit code alone does not settle the cases below, so the client's report and its standard
    // output are joined into one text to search.
    const QString output = QString::fromLatin1(beforeNul(run.standardError)) + QLatin1Char('\n') + m_sessionOutput;
    const int code = run.exitCode;
    // An expired password does not stop the session: 2 opens it without NLA, leaving the logon to
    // the server's own screen.
    if (code == 149) {
        log(LogInfo, tr("Пароль для пользователя %1 устарел!").arg(m_user));
        return 2;
    }
    if (isLogonFailureCode(code)) {
        // Rejected credentials lead to the profile dialog. If the user saves new ones, m_password
        // already holds the new password and the session starts without another trial; if not, 1
        // stops it.
        if (output.contains(QLatin1String("ERRCONNECT_LOGON_FAILURE")))
            return ensureProfile(pin, false) ? 2 : 1;
        showErrorMessage(m_errorTitle, tr("Ошибка в процессе проверки сессии удаленного доступа. Возможно, указанный "
                                          "сервер отсутствует в сети (Проверьте настройку Network Level "
                                          "Authentication)."));
        return 1;
    }
    // The trial is repeated without NLA. A pass there is turned from 0 into 2, because the real
    // session must leave NLA out as well; any other answer leads to the profile dialog.
    if (code == 132) {
        if (checkAuthRDPSession(pin, true) == 0)
            return 2;
        return ensureProfile(pin, false) ? 2 : 1;
    }
    // Must stay ahead of the 16 to 26 range below, which includes 24 and would report this case as
    // a licence error. A 24 without the sigil text does fall through to that range.
    if (code == 24 && output.contains(QLatin1String("Invalid sigil"))) {
        showErrorMessage(tr("Ошибка вызова xfreerdp. Возможно в логине или пароле есть неподдерживаемые символы."),
                         tr("Попробуйте использовать другой логин или пароль, без специальных символов. \nКод "
                            "ошибки xfreerdp: %1")
                             .arg(code));
        return 1;
    }
    if (code >= 16 && code <= 26) {
        showErrorMessage(tr("Ошибка в процессе проверки лицензии в ходе сессии удаленного доступа"),
                         tr("Код ошибки: %1").arg(code));
        return 1;
    }
    // Code 0 without the client's own success line only brings a warning; the function still
    // answers 0 and the session is started.
    if (code == 0 && !output.contains(QLatin1String("Authentication only, exit status 0"))) {
        log(LogWarning, QStringLiteral("xfreerdp exit code is 0, but exit status is not 0"));
        showWarningMessage(tr("Не удалось проверить аутентификационные данные"),
                           output.contains(QLatin1String("SSL_NOT_ALLOWED_BY_SERVER"))
                               ? tr("На целевом рабочем месте не включена поддержка SSL")
                               : tr("Проверьте корректность настройки удаленного доступа на целевом рабочем месте"));
    }
    return 0;
}

int FreeRDPExecutor::runFreeRdpSession(bool withoutNla)
{
    QStringList arguments = connectionArguments();
    if (withoutNla)
        arguments << QStringLiteral("-sec-nla");
    // Redirecting the card into the session is independent of logging on with it: either flag may
    // be set without the other.
    if (m_redirectSmartcard)
        arguments << QStringLiteral("/smartcard");
    if (m_smartcardMode)
        arguments << QStringLiteral("+password-is-pin");
    arguments << QStringLiteral("/f") << QStringLiteral("/cert-tofu");
    const ClientRun run = runClient(
        arguments, tr("Запуск xfreerdp(runFreeRdpSession). Использование сертификата: %1. Команда: %2"));
    return decideSession(run);
}

int FreeRDPExecutor::decideSession(const ClientRun& run)
{
    if (!run.started) {
        showErrorMessage(m_errorTitle, tr("Ошибка в процессе запуска сессии удаленного доступа"));
        return kClientLost;
    }
    if (!run.finished) {
        showErrorMessage(m_errorTitle, tr("Ошибка в процессе завершения сессии удаленного доступа"));
        return kClientLost;
    }
    const QString output = QString::fromUtf8(beforeNul(run.standardError)) + QLatin1Char('\n') + m_sessionOutput;
    const int code = run.exitCode;
    // These codes are shown to the user as a normal end, yet the code itself is returned: 11 gives
    // the success box and also becomes the status passed to finish().
    if (code == 1 || code == 11 || code == 12) {
        showNotificationMessage(QStyle::SP_MessageBoxInformation, tr("Сессия удаленного доступа успешно завершена"),
                                tr("Для выхода нажмите кнопку \"OK\""));
    } else if (isLogonFailureCode(code)) {
        if (output.contains(QLatin1String("ERRCONNECT_LOGON_FAILURE"))) {
            showErrorMessage(m_errorTitle, tr("Ошибка в процессе подключения к серверу с профилем пользователя \" %1 "
                                              "\". Возможно, указанные вами данные недействительны (Проверьте данные "
                                              "на профиле или обратитесь к администратору).")
                                               .arg(m_user));
        } else {
            showErrorMessage(m_errorTitle, tr("Ошибка в процессе запуска сессии удаленного доступа. Возможно, "
                                              "указанный сервер отсутствует в сети или некорректно настроен "
                                              "(Проверьте настройку Network Level Authentication)."));
        }
    } else if (code == 147) {
        showErrorMessage(m_errorTitle, tr("Ошибка в процессе запуска сессии удаленного доступа. Возможно, пароль "
                                          "пользователя устарел.(Проверьте настройку Network Level Authentication)."));
    } else if (code != 0) {
        // A code without a text of its own shows the client's output as details; code 0 opens no
        // box.
        showErrorMessage(m_errorTitle, output);
    }
    return code;
}

FreeRDPExecutor::ClientRun FreeRDPExecutor::runClient(QStringList arguments, const QString& logTemplate)
{
    arguments << kSecretFromStdin;
    // One object serves both the trial and the session, so text left from the earlier run would be
    // judged as this one's. The -1 below equals no line index, so the first question is always
    // new.
    m_sessionOutput.clear();
    m_promptBuffer.clear();
    m_clientError.clear();
    m_answeredQuestionLine = -1;
    // The command as it is run: it holds no secret.
    log(LogInfo, logTemplate.arg(m_smartcardMode ? QStringLiteral("[True]") : QStringLiteral("[False]"),
                                 kClientProgram + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))));

    QProcess client;
    client.setProcessChannelMode(QProcess::SeparateChannels);
    // The blocking waits below emit these signals themselves, so prompts are answered while this
    // function is still waiting, without an event loop.
    connect(&client, &QProcess::readyReadStandardOutput, this, &FreeRDPExecutor::onFreeRdpReadyRead);
    connect(&client, &QProcess::readyReadStandardError, this, &FreeRDPExecutor::onFreeRdpPrompt);
    m_client = &client;
    client.start(kClientProgram, arguments, QIODevice::ReadWrite);
    ClientRun run;
    run.started = client.waitForStarted(kStartTimeoutMsecs);
    if (run.started) {
        // The -1 waits for as long as the session lasts. A crash also ends the wait but leaves
        // finished false, so the deciders report it without looking at the exit code.
        run.finished = client.waitForFinished(-1) && client.exitStatus() == QProcess::NormalExit;
        run.exitCode = client.exitCode();
        // What arrived after the last notification.
        onFreeRdpPrompt();
        onFreeRdpReadyRead();
    }
    // The process object is local to this function; with the pointer null, both slots return
    // without touching it.
    m_client = nullptr;
    run.standardError = m_clientError;
    log(LogInfo, QStringLiteral("xfreerdp exit code: %1").arg(run.exitCode));
    log(LogDebug, QString::fromUtf8(beforeNul(m_clientError)) + QLatin1Char('\n') + m_sessionOutput);
    return run;
}

// The client's prompts on standard error: the user name, the domain and the
// secret, each answered once as it is asked.
void FreeRDPExecutor::onFreeRdpPrompt()
{
    if (!m_client)
        return;
    const QByteArray chunk = m_client->readAllStandardError();
    m_clientError += chunk;
    m_promptBuffer += chunk;
    // A prompt has no line break after it, so only the open last line can be one. The chunks
    // "Pass" and "word: " join here into a match, while m_clientError keeps the whole report.
    const int lineEnd = m_promptBuffer.lastIndexOf('\n');
    if (lineEnd >= 0)
        m_promptBuffer.remove(0, lineEnd + 1);
    const std::pair<QByteArray, QString> prompts[] = { { QByteArrayLiteral("Password: "), m_password },
                                                       { QByteArrayLiteral("Username: "), m_user },
                                                       { QByteArrayLiteral("Domain: "), m_host } };
    for (const auto& [prompt, value] : prompts) {
        if (!m_promptBuffer.endsWith(prompt))
            continue;
        // The prompt belongs to the conversation, not to the client's report.
        m_clientError.chop(prompt.size());
        // Without this the same prompt would match again on the next call, for instance the
        // closing call in runClient(), which may bring no new bytes.
        m_promptBuffer.clear();
        QByteArray line = value.toUtf8();
        line += '\n';
        m_client->write(line);
        line.fill('\0');
        return;
    }
}

void FreeRDPExecutor::onFreeRdpReadyRead()
{
    // When runClient() calls this directly there is no sending process, so m_client is used; a
    // signal from any other process is ignored.
    auto* client = qobject_cast<QProcess*>(sender());
    if (!client)
        client = m_client;
    if (!client || client != m_client)
        return;
    m_sessionOutput += QString::fromUtf8(beforeNul(client->readAllStandardOutput()));
    // split() gives at least one element even for empty text, so constLast() below is valid before
    // any output has come.
    const QStringList lines = m_sessionOutput.split(QLatin1Char('\n'));
    const QString& last = lines.constLast();
    // The question is read with buffered input: it is answered once, and
    // nothing else is written until the client asks again.
    const int lastLine = lines.size() - 1;
    // Output comes in pieces, so one question line may be seen several times. A question on line
    // index 4 stores 4 and is then passed over; a repeat on index 5 differs and gets its own
    // answer.
    if (lastLine != m_answeredQuestionLine && last.contains(QLatin1String("trust"))
        && last.contains(QLatin1String("certificate")) && last.contains(QLatin1String("(Y/T/N)"))) {
        m_answeredQuestionLine = lastLine;
        client->write("Y\n");
    }
}

// Returns true only when the dialog finished its work, with the entered password in m_password.
// isNew selects the dialog's mode and the log texts.
bool FreeRDPExecutor::ensureProfile(const QString& pin, bool isNew)
{
    log(LogDebug, isNew ? tr("Профиль не был найден на токене")
                        : tr("Профиль имеет некорректные данные (Логин, Пароль, Доменное имя)"));
    // The slot id is passed in hexadecimal without a prefix: slot 26 becomes 1a.
    EditProfileWidget dialog(m_user, pin, m_host, QString::number(m_slotId, 16), isNew,
                             QStringLiteral("Pellmar Drovak"));
    dialog.exec();
    // The dialog's done flag decides, not the result of exec().
    if (!dialog.done) {
        log(LogDebug, isNew ? tr("Пользователь отказался создавать новый профиль")
                            : tr("Пользователь отказался изменять пароль в профиле"));
        return false;
    }
    // After an edit the session goes on with this value without reading the token again.
    m_password = dialog.password();
    log(LogDebug, isNew ? tr("Пользователь создал новый профиль") : tr("Пользователь изменил пароль для профиля"));
    return true;
}

void FreeRDPExecutor::finish(int status)
{
    // Overwritten first, because clear() alone would let the text go without blanking it.
    // endChain() throws, so callers need no return after finish().
    m_password.fill(QLatin1Char('\0'));
    m_password.clear();
    endChain(status);
}

void FreeRDPExecutor::showErrorMessage(const QString& text, const QString& details) const
{
    showBox(tr("Ошибка"), QStyle::SP_MessageBoxCritical, text, details, LogError);
}

void FreeRDPExecutor::showWarningMessage(const QString& text, const QString& details) const
{
    showBox(tr("Внимание"), QStyle::SP_MessageBoxWarning, text, details, LogWarning);
}

void FreeRDPExecutor::showNotificationMessage(QStyle::StandardPixmap icon, const QString& text,
                                              const QString& details) const
{
    showBox(tr("Уведомление"), icon, text, details, LogError);
}

void FreeRDPExecutor::showBox(const QString& title, QStyle::StandardPixmap icon, const QString& text,
                              const QString& details, int priority) const
{
    CustomMessageBox box(title, icon, nullptr);
    box.setText(text);
    box.setButtonText(tr("OK"));
    // Without details the box gets no details texts, and the log line below holds the main text
    // alone.
    if (!details.isEmpty()) {
        box.setDetailsButtonTexts(tr("Детали..."), tr("Скрыть..."));
        box.setDetailedText(details);
    }
    // Blocks until the user closes the box, so the log entry is written after that.
    box.exec();
    log(priority, details.isEmpty() ? text : text + QLatin1Char('\n') + details);
}
