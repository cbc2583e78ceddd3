#include "bound_cert_writer.h"

#include "cert_info.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "process_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kEidDirectory[] = ".eid";
const char kBoundFile[] = "authorized_certificates";

// A tool's output as text, up to a NUL byte a broken tool might print.
QString textUpToNul(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), bytes.size())));
}

// A name for the new file that the user cannot have guessed ahead: made
// with O_EXCL, so an existing name of any kind fails instead of being used.
QByteArray newTemporaryName()
{
    return QByteArray(".") + kBoundFile + '.' +
           QByteArray::number(QRandomGenerator::system()->generate64(), 16);
}

QString fingerprintOf(const QByteArray& pem)
{
    CertificateInfo certificate;
    if (!certificate.load(pem, true, PemCertificate) || certificate.sha1.size() != 20)
        return QString();
    return QString::fromLatin1(certificate.sha1.toHex().toUpper());
}

} // namespace

BoundCertWriter::BoundCertWriter(const QString& userName)
{
    for (const UserInfo& user : localUsers()) {
        if (user.name == userName) {
            m_account = user;
            break;
        }
    }
    if (m_account.name.isEmpty() || userName.isEmpty() || m_account.home.isEmpty())
        throw DVException(tr("Пользователь не существует: ") + userName);
}

QString BoundCertWriter::filePathIn(const QString& home)
{
    return home + QLatin1Char('/') + QLatin1String(kEidDirectory) + QLatin1Char('/') + QLatin1String(kBoundFile);
}

QString BoundCertWriter::existingFileOf(const UserInfo& account)
{
    switch (osType()) {
    case GlobalVals::Astra:
    case GlobalVals::RedOS:
    case GlobalVals::Alt:
    case GlobalVals::OSnova:
    case GlobalVals::Ubuntu: break;
    default: return QString();
    }
    const QString path = filePathIn(account.home);
    return QFileInfo::exists(path) ? path : QString();
}

QString BoundCertWriter::directoryPath() const
{
    return m_account.home + QLatin1Char('/') + QLatin1String(kEidDirectory);
}

QString BoundCertWriter::filePath() const
{
    return filePathIn(m_account.home);
}

void BoundCertWriter::refuseAccess() const
{
    throw DVException(tr("Нет доступа к ресурсу: ") + directoryPath());
}

QString BoundCertWriter::bind(const QByteArray& der, const QString& certId) const
{
    // Converted first: a certificate openssl cannot read changes nothing in
    // the account's home.
    const QByteArray pem = toPem(der);

    const OwnedFd eid = openEidDirectory(true);
    if (!eid.isOpen())
        refuseAccess();
    const bool owned = ::fchown(eid.get(), static_cast<uid_t>(m_account.uid), static_cast<gid_t>(m_account.gid)) == 0;
    const bool moded = ::fchmod(eid.get(), 0755) == 0;
    if (!owned || !moded)
        refuseAccess();
    writeInto(eid.get(), pem);
    log(LogInfo, tr("ChooseCertTableController: Привязка сертификата ") + certId + tr(" для пользователя ") +
                     m_account.name + tr(" [Успех]"));

    const QString fingerprint = fingerprintOf(pem);
    const std::unique_ptr<QSettings> cache = openAuthLocalCache();
    cache->setValue(m_account.name, fingerprint);
    // The logon reads the entry at once: it must not wait for program exit.
    cache->sync();
    if (cache->status() != QSettings::NoError)
        throw DVException(tr("Нет доступа к ресурсу: ") + authLocalCachePath());
    return fingerprint;
}

QByteArray BoundCertWriter::toPem(const QByteArray& der) const
{
    // Made by root with mode 0700: the user never sees or swaps these files.
    const QTemporaryDir work;
    if (!work.isValid())
        throw DVException(tr("Не удалось создать временный файл для сертификата"));
    const QString derPath = work.filePath(QStringLiteral("certificate.der"));
    const QString pemPath = work.filePath(QStringLiteral("certificate.pem"));
    QFile derFile(derPath);
    if (!derFile.open(QIODevice::WriteOnly) || derFile.write(der) != der.size() || !derFile.flush())
        throw DVException(tr("Не удалось создать временный файл для сертификата"));
    derFile.close();

    const QString program = opensslPath();
    const QStringList arguments = {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"),
                                   QStringLiteral("-in"), derPath, QStringLiteral("-outform"),
                                   QStringLiteral("pem"), QStringLiteral("-out"), pemPath};
    const ProcessResult result = runProgram(program, arguments);
    if (result.exitCode == CommandResult::TimedOut)
        throw DVException(tr("Превышено время выполнения команды %1 %2 [Ошибка]")
                              .arg(program, arguments.join(QLatin1Char(' '))));
    if (result.exitCode != 0)
        throw DVException(textUpToNul(result.standardError) + QLatin1Char('\n') +
                          textUpToNul(result.standardOutput) + result.errorText);
    QFile pemFile(pemPath);
    if (!pemFile.open(QIODevice::ReadOnly))
        throw DVException(tr("Не удалось создать временный файл для сертификата"));
    return pemFile.readAll();
}

OwnedFd BoundCertWriter::openEidDirectory(bool create, bool* absent) const
{
    // The home itself comes from the account database, which the user
    // cannot change; only what lies inside it is the user's.
    const OwnedFd home(::open(QFile::encodeName(m_account.home).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!home.isOpen())
        return OwnedFd();
    if (create && ::mkdirat(home.get(), kEidDirectory, 0755) != 0 && errno != EEXIST)
        return OwnedFd();
    OwnedFd eid(::openat(home.get(), kEidDirectory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!eid.isOpen()) {
        // A link or any other non-directory: never followed, never used.
        if (errno == ELOOP || errno == ENOTDIR)
            refuseAccess();
        if (absent)
            *absent = errno == ENOENT;
        return eid;
    }
    struct stat info = {};
    // Root's own directory is accepted: mkdirat above makes one, and a user
    // cannot make a directory owned by root.
    if (::fstat(eid.get(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        (info.st_uid != static_cast<uid_t>(m_account.uid) && info.st_uid != 0))
        refuseAccess();
    return eid;
}

void BoundCertWriter::writeInto(int eidFd, const QByteArray& pem) const
{
    const QByteArray name = newTemporaryName();
    const OwnedFd file(::openat(eidFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isOpen())
        refuseAccess();
    const bool done = writeAll(file.get(), pem) &&
                      ::fchown(file.get(), static_cast<uid_t>(m_account.uid), static_cast<gid_t>(m_account.gid)) == 0 &&
                      ::fchmod(file.get(), 0644) == 0 && ::fsync(file.get()) == 0 &&
                      ::renameat(eidFd, name.constData(), eidFd, kBoundFile) == 0;
    if (!done) {
        ::unlinkat(eidFd, name.constData(), 0);
        refuseAccess();
    }
    ::fsync(eidFd);
}

BoundCertWriter::Removal BoundCertWriter::unbind() const
{
    try {
        bool absent = false;
        const OwnedFd eid = openEidDirectory(false, &absent);
        if (!eid.isOpen())
            return absent ? Removal::NotBound : Removal::Failed;
        if (::unlinkat(eid.get(), kBoundFile, 0) != 0)
            return errno == ENOENT ? Removal::NotBound : Removal::Failed;
        ::fsync(eid.get());
    } catch (const DVException&) {
        // .eid is a link or not the account's: nothing there is touched.
        return Removal::Failed;
    }
    const std::unique_ptr<QSettings> cache = openAuthLocalCache();
    cache->remove(m_account.name);
    cache->sync();
    return Removal::Removed;
}
