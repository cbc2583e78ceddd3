#include "download_area.h"

#include "dvexception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Updater", text);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The base must not be a link and must belong to root or to us: otherwise
// its owner could rename our fresh folder away and put another in its place.
void checkBase(const QString& baseDir)
{
    struct stat info {};
    const QByteArray path = QFile::encodeName(baseDir);
    if (lstat(path.constData(), &info) != 0)
        throw DVException(tr("Не удалось проверить каталог загрузки '%1': %2").arg(baseDir, systemError()));
    const bool ownerTrusted = info.st_uid == 0 || info.st_uid == geteuid();
    if (!S_ISDIR(info.st_mode) || !ownerTrusted)
        throw DVException(tr("Каталог загрузки '%1' не является каталогом администратора").arg(baseDir));
}

} // namespace

DownloadArea::DownloadArea(const QString& baseDir)
{
    checkBase(baseDir);
    QByteArray pattern = QFile::encodeName(baseDir + QLatin1String("/qzDrovakDistrib.XXXXXX"));
    if (!mkdtemp(pattern.data()))
        throw DVException(tr("Не удалось создать каталог загрузки в '%1': %2").arg(baseDir, systemError()));
    m_path = QFile::decodeName(pattern);
}

DownloadArea::~DownloadArea()
{
    // removeRecursively removes links, never what they point to.
    QDir(m_path).removeRecursively();
}

QString DownloadArea::archivePath() const
{
    return m_path + QLatin1String("/update.tgz");
}

QString DownloadArea::plainArchivePath() const
{
    return m_path + QLatin1String("/update.tar");
}

QString DownloadArea::unpackDir() const
{
    return m_path + QLatin1String("/distr");
}

QString DownloadArea::installScript() const
{
    return unpackDir() + QLatin1String("/install.sh");
}

bool DownloadArea::makeUnpackDir() const
{
    return ::mkdir(QFile::encodeName(unpackDir()).constData(), 0700) == 0;
}
