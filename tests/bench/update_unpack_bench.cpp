// What the update client's unpacking costs on a large archive: 100,000
// entries (small files in folders) and one 1 GiB member, gzipped. Runs the
// installer's whole road (listing, unpacking, a script that only exits)
// once and prints its wall time, the peak resident size of this process
// (the client) and of the largest child it ran (gzip or tar).
//
//     update_unpack_bench [FOLDER]     (the system's temporary folder when none is named)
//
// Needs about 4 GB free there: the archive, the client's plain stream and
// the unpacked tree.

#include "download_area.h"
#include "installer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

constexpr int kSmallFiles = 99998; // with the script, the big member and the folders: 100,000 entries
constexpr int kFolders = 100;
constexpr int kSmallFileBytes = 100;
constexpr qint64 kBigMemberBytes = qint64(1) << 30;
constexpr int kChunkBytes = 1 << 20;

QByteArray octal(qint64 value, int width)
{
    return QByteArray::number(value, 8).rightJustified(width - 1, '0') + '\0';
}

QByteArray header(const QByteArray& name, char type, qint64 size, int mode)
{
    QByteArray block(512, '\0');
    block.replace(0, name.size(), name);
    block.replace(100, 8, octal(mode, 8));
    block.replace(108, 8, octal(0, 8));
    block.replace(116, 8, octal(0, 8));
    block.replace(124, 12, octal(size, 12));
    block.replace(136, 12, octal(0, 12));
    block[156] = type;
    block.replace(257, 8, QByteArray("ustar\0" "00", 8));
    block.replace(148, 8, QByteArray(8, ' '));
    int sum = 0;
    for (const char c : block)
        sum += static_cast<unsigned char>(c);
    block.replace(148, 8, octal(sum, 7) + ' ');
    return block;
}

QByteArray padding(qint64 size)
{
    return QByteArray(int((512 - size % 512) % 512), '\0');
}

// Writes the archive through "gzip -1" into path.
bool writeArchive(const QString& path)
{
    const QByteArray command = "gzip -1 > '" + QFile::encodeName(path) + "'";
    FILE* gzip = ::popen(command.constData(), "w");
    if (!gzip)
        return false;
    const auto put = [gzip](const QByteArray& bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), gzip); };
    const QByteArray script = "#!/bin/sh\nexit 0\n";
    put(header("install.sh", '0', script.size(), 0755) + script + padding(script.size()));
    for (int folder = 0; folder < kFolders; ++folder)
        put(header("data/" + QByteArray::number(folder) + '/', '5', 0, 0755));
    const QByteArray small = QByteArray(kSmallFileBytes, 's') + padding(kSmallFileBytes);
    for (int file = 0; file < kSmallFiles - kFolders; ++file)
        put(header("data/" + QByteArray::number(file % kFolders) + "/f" + QByteArray::number(file), '0', kSmallFileBytes, 0644) + small);
    put(header("big", '0', kBigMemberBytes, 0644));
    QByteArray chunk(kChunkBytes, '\0');
    for (int i = 0; i < kChunkBytes; ++i)
        chunk[i] = char('a' + i % 23);
    for (qint64 left = kBigMemberBytes; left > 0; left -= kChunkBytes)
        put(chunk);
    put(QByteArray(1024, '\0'));
    return ::pclose(gzip) == 0;
}

qint64 peakKiB(int who)
{
    struct rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// Processor time, user and system, of this process or of its reaped children.
double cpuSeconds(int who)
{
    struct rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir work(base + QLatin1String("/update_unpack_bench.XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(base));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const DownloadArea area(work.path());
    if (!writeArchive(area.archivePath())) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    std::printf("archive: %d entries, a %lld-byte member, %lld bytes gzipped, made in %.1f s\n", kSmallFiles + 2, kBigMemberBytes,
                QFile(area.archivePath()).size(), double(timer.elapsed()) / 1000);
    std::fflush(stdout);
    // Only the unpacking's children count from here.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    const qint64 clientBefore = peakKiB(RUSAGE_SELF);
    const double clientCpuBefore = cpuSeconds(RUSAGE_SELF);
    const double childrenCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    UnpackLimits limits;
    limits.maxEntries = 200000;
    limits.maxBytes = qint64(4) << 30;
    Installer installer(area, limits);
    timer.restart();
    const QString failure = installer.run();
    const double seconds = double(timer.elapsed()) / 1000;
    std::printf("unpacking and script: %.1f s, %s\n", seconds, failure.isEmpty() ? "installed" : qPrintable(failure));
    std::printf("processor time: client %.1f s, children %.1f s\n", cpuSeconds(RUSAGE_SELF) - clientCpuBefore,
                cpuSeconds(RUSAGE_CHILDREN) - childrenCpuBefore);
    std::printf("peak resident size: client %lld KiB (%lld KiB before the run), largest child %lld KiB (gzip -1 that made the archive counted)\n",
                peakKiB(RUSAGE_SELF), clientBefore, peakKiB(RUSAGE_CHILDREN));
    return failure.isEmpty() ? 0 : 1;
}
