// What root unpacks is what the walk listed: the installer hands tar only a
// plain stream it wrote itself of the members the walk approved. Checked by
// difference: the unpack folder, read back with lstat, against the walk's
// own list of the same stream, over streams that tar and the walk might read
// two ways; and ordinary archives of every writer at hand unpack as tar
// unpacks them itself.
#include "download_area.h"
#include "installer.h"
#include "plain_tar_writer.h"
#include "tar_bytes.h"
#include "tar_listing.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tarbytes;

constexpr int kToolMsecs = 60000;

// One entry of an unpacked tree as lstat gives it.
struct OnDisk {
    char type = '?'; // f, d, l, or ? for anything special
    qint64 size = 0; // of a file, or of a link's target text
    int mode = 0;    // every mode bit, the setuid, setgid and sticky ones too
    QByteArray content; // a file's digest, a link's target

    bool operator==(const OnDisk& other) const
    {
        return type == other.type && size == other.size && mode == other.mode && content == other.content;
    }
};

QString describe(const QMap<QString, OnDisk>& tree)
{
    QString text;
    for (auto it = tree.begin(); it != tree.end(); ++it)
        text += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(it.key())
                    .arg(QLatin1Char(it->type))
                    .arg(it->size)
                    .arg(it->mode, 0, 8)
                    .arg(QString::fromLatin1(it->content.toHex().left(16)));
    return text;
}

OnDisk lstatEntry(const QString& path)
{
    OnDisk entry;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return entry;
    entry.mode = int(info.st_mode & 07777);
    if (S_ISREG(info.st_mode)) {
        entry.type = 'f';
        entry.size = info.st_size;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            entry.content = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    } else if (S_ISDIR(info.st_mode)) {
        entry.type = 'd';
    } else if (S_ISLNK(info.st_mode)) {
        entry.type = 'l';
        entry.size = info.st_size;
        QByteArray target(int(info.st_size) + 1, '\0');
        const ssize_t got = ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
        entry.content = target.left(int(qMax<ssize_t>(got, 0)));
    }
    return entry;
}

// Every entry under root, by its path relative to root; links not followed.
QMap<QString, OnDisk> treeOf(const QString& root)
{
    QMap<QString, OnDisk> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(root).relativeFilePath(path), lstatEntry(path));
    }
    return tree;
}

// Only what the walk can know of an entry: its type and size, and for the
// lists of a hard link the size of what it links to.
OnDisk comparable(OnDisk entry)
{
    entry.mode = 0;
    entry.content.clear();
    if (entry.type == 'd')
        entry.size = 0;
    return entry;
}

QString normalName(QString name)
{
    while (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

// The tree the walk's list of stream stands for: empty when it refuses the
// stream, otherwise each member with its type and size, and the folders tar
// makes for the members' paths.
QMap<QString, OnDisk> walksTree(const QByteArray& stream)
{
    QMap<QString, OnDisk> tree;
    TarListing listing([&tree](const TarListing::Member& member) {
        const QString name = normalName(member.name);
        if (name.isEmpty() || name == QLatin1String("."))
            return;
        OnDisk entry;
        switch (member.kind) {
        case TarListing::Kind::File:
            entry = { 'f', member.size, 0, {} };
            break;
        case TarListing::Kind::Directory:
            entry = { 'd', 0, 0, {} };
            break;
        case TarListing::Kind::SymbolicLink:
            entry = { 'l', member.linkTarget.toUtf8().size(), 0, {} };
            break;
        case TarListing::Kind::HardLink:
            entry = tree.value(normalName(member.linkTarget));
            break;
        }
        for (int slash = name.indexOf(QLatin1Char('/')); slash > 0; slash = name.indexOf(QLatin1Char('/'), slash + 1))
            if (!tree.contains(name.left(slash)))
                tree.insert(name.left(slash), { 'd', 0, 0, {} });
        tree.insert(name, entry);
    });
    listing.feed(stream.constData(), stream.size());
    listing.finish();
    return listing.refusal().isEmpty() ? tree : QMap<QString, OnDisk>();
}

QByteArray gzip(const QByteArray& stream)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), { QStringLiteral("-c") });
    gzip.write(stream);
    gzip.closeWriteChannel();
    EXPECT_TRUE(gzip.waitForFinished(kToolMsecs));
    return gzip.readAllStandardOutput();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The installer's run over the uncompressed stream, in a download area of
// its own under base: its failure text and the unpack folder's tree, read
// before the area goes.
struct Installed {
    QString failure;
    QMap<QString, OnDisk> tree;
    QStringList areaEntries;
};

Installed install(const QString& base, const QByteArray& stream, UnpackLimits limits = UnpackLimits())
{
    Installed installed;
    const DownloadArea area(base);
    writeFile(area.archivePath(), gzip(stream));
    Installer installer(area, limits);
    installed.failure = installer.run();
    installed.tree = treeOf(area.unpackDir());
    installed.areaEntries = QDir(area.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return installed;
}

// A record spelled with separator between its length and its keyword.
QByteArray spelledRecord(const QByteArray& separator, const QByteArray& keyword, const QByteArray& value)
{
    const QByteArray body = separator + keyword + '=' + value + '\n';
    int length = body.size() + 1;
    while (QByteArray::number(length).size() + body.size() != length)
        ++length;
    return QByteArray::number(length) + body;
}

QByteArray withMode(const QByteArray& name, char type, qint64 size, int mode)
{
    return rawHeader(name, type, size, { { 100, octal(mode, 8) } });
}

TEST(PlainUnpack, WhatTarPutsOnDiskIsExactlyTheWalksList)
{
    // Behind a member's data: a FIFO, the character device 1,3, a
    // setuid-root file and a folder.
    const QByteArray hidden = header("hidden-fifo", '6', 0)
        + rawHeader("hidden-null", '3', 0, { { 329, octal(1, 8) }, { 337, octal(3, 8) } }) + withMode("hidden-suid", '0', 4, 04755)
        + data(4) + header("hidden-dir/", '5', 0);
    const auto base256Checksum = [](int sum) { return base256(quint64(sum), 8); };
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QByteArray outside = QFile::encodeName(work.filePath(QStringLiteral("outside")));
    struct Case {
        const char* name;
        QByteArray stream;
    };
    const Case cases[] = {
        { "two blanks after a pax length",
          paxHeader(spelledRecord("  ", "size", "0")) + header("cover", '0', hidden.size()) + hidden + kEnd },
        { "a blank and a tab after a pax length",
          paxHeader(spelledRecord(" \t", "size", "0")) + header("cover", '0', hidden.size()) + hidden + kEnd },
        { "two blanks in a global header, renaming",
          paxHeader(spelledRecord("  ", "path", "renamed"), 'g') + member("a", 3) + member("b", 4) + kEnd },
        { "a blank and a tab in a global header, resizing",
          paxHeader(spelledRecord(" \t", "size", "0"), 'g') + header("cover", '0', hidden.size()) + hidden + kEnd },
        { "a NUL inside a pax keyword",
          paxHeader(spelledRecord(" ", QByteArray("a\0b", 3), "1") + record("size", QByteArray::number(hidden.size())))
              + header("cover", '0', 0) + hidden + kEnd },
        { "a base-256 marker in the mode's last byte",
          rawHeader("marked", '0', 3, { { 100, QByteArray(7, '\0') + char(0x80) } }) + data(3) + kEnd },
        { "names with .. steps and absolute names",
          member("a/../../escaped", 1) + member(outside, 1) + member("ok", 1) + kEnd },
        { "a GNU long name without its NUL",
          header("././@LongLink", 'L', 120) + QByteArray(120, 'n') + padding(120) + member("short", 5) + kEnd },
        { "a base-256 checksum", rawHeader("a", '0', hidden.size(), {}, base256Checksum) + hidden + kEnd },
        { "links and modes carried",
          header("d/", '5', 0) + withMode("d/tool", '0', 6, 06755) + data(6) + rawHeader("up", '2', 0, {}, octalChecksum, "/etc")
              + rawHeader("hard", '1', 0, {}, octalChecksum, "d/tool") + withMode("sticky/", '5', 0, 01777) + kEnd },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, OnDisk> listed = walksTree(c.stream);
        const Installed installed = install(work.path(), c.stream);
        QMap<QString, OnDisk> unpacked;
        for (auto it = installed.tree.begin(); it != installed.tree.end(); ++it) {
            EXPECT_NE(it->type, '?') << "a special file: " << it.key().toStdString();
            EXPECT_EQ(it->mode & 07000, 0) << "a setuid, setgid or sticky bit: " << it.key().toStdString();
            unpacked.insert(it.key(), comparable(*it));
        }
        EXPECT_EQ(unpacked, listed) << "on disk:\n" << describe(unpacked).toStdString() << "listed:\n" << describe(listed).toStdString();
        // Accepted, it was unpacked whole: only the missing script failed.
        if (!listed.isEmpty()) {
            EXPECT_TRUE(installed.failure.startsWith(QStringLiteral("Ошибка установки: '"))) << installed.failure.toStdString();
        }
        for (const QString& entry : installed.areaEntries)
            EXPECT_TRUE(entry == QLatin1String("update.tgz") || entry == QLatin1String("update.tar") || entry == QLatin1String("distr"))
                << entry.toStdString();
        EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList())
            << "something outside the area";
    }
}

// A tree every archive writer stores its own way: a name too long for the
// name field, a link, a hard link, an empty folder, a private file and the
// script.
void fillSource(const QString& source)
{
    const QString folder = QStringLiteral("lib/") + QString(60, QLatin1Char('a'));
    ASSERT_TRUE(QDir().mkpath(source + QLatin1Char('/') + folder));
    ASSERT_TRUE(QDir().mkpath(source + QLatin1String("/empty")));
    writeFile(source + QLatin1Char('/') + folder + QLatin1Char('/') + QString(80, QLatin1Char('n')), QByteArray(70000, 'x'));
    writeFile(source + QLatin1String("/lib/s"), "abc");
    writeFile(source + QLatin1String("/private"), "secret");
    ASSERT_TRUE(QFile::setPermissions(source + QLatin1String("/private"), QFile::ReadOwner | QFile::WriteOwner));
    writeFile(source + QLatin1String("/install.sh"), "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(QFile::setPermissions(source + QLatin1String("/install.sh"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    ASSERT_TRUE(QFile::link(QStringLiteral("lib"), source + QLatin1String("/link")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("ln"), { source + QLatin1String("/lib/s"), source + QLatin1String("/hard") }), 0);
}

int run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kToolMsecs))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(PlainUnpack, ArchivesOfEveryWriterUnpackAsTarUnpacksThem)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString source = work.filePath(QStringLiteral("src"));
    fillSource(source);
    const QString areas = work.filePath(QStringLiteral("areas"));
    ASSERT_TRUE(QDir().mkpath(areas));
    const QStringList top = { QStringLiteral("install.sh"), QStringLiteral("lib"), QStringLiteral("empty"), QStringLiteral("private"),
                              QStringLiteral("link"), QStringLiteral("hard") };
    const QString pythonWriter = QStringLiteral(
        "import sys, tarfile\n"
        "formats = {'gnu': tarfile.GNU_FORMAT, 'pax': tarfile.PAX_FORMAT}\n"
        "with tarfile.open(sys.argv[2], 'w', format=formats[sys.argv[1]]) as out:\n"
        "    for name in sys.argv[4:]:\n"
        "        out.add(sys.argv[3] + '/' + name, arcname=name)\n");
    struct Writer {
        QString name;
        QString program;
        QStringList arguments; // the archive's path follows
    };
    QList<Writer> writers;
    for (const char* format : { "gnu", "posix", "ustar" })
        writers << Writer{ QStringLiteral("GNU tar, %1").arg(QLatin1String(format)), QStringLiteral("tar"),
                           { QStringLiteral("--format=%1").arg(QLatin1String(format)), QStringLiteral("-cf") } };
    for (const char* format : { "gnu", "pax" })
        writers << Writer{ QStringLiteral("Python's tarfile, %1").arg(QLatin1String(format)), QStringLiteral("python3"),
                           { QStringLiteral("-c"), pythonWriter, QLatin1String(format) } };
    if (!QStandardPaths::findExecutable(QStringLiteral("bsdtar")).isEmpty())
        writers << Writer{ QStringLiteral("bsdtar"), QStringLiteral("bsdtar"), { QStringLiteral("-cf") } };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name.toStdString());
        const QString archive = work.filePath(QStringLiteral("a.tar"));
        QFile::remove(archive);
        const bool python = writer.program == QLatin1String("python3");
        const QStringList arguments = writer.arguments + QStringList{ archive }
            + (python ? QStringList{ source } : QStringList{ QStringLiteral("-C"), source }) + top;
        ASSERT_EQ(run(writer.program, arguments), 0);
        const QString reference = work.filePath(QStringLiteral("reference"));
        ASSERT_TRUE(QDir(reference).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(reference));
        ASSERT_EQ(run(QStringLiteral("tar"), { QStringLiteral("-xf"), archive, QStringLiteral("-C"), reference }), 0);
        const Installed installed = install(areas, readFile(archive));
        EXPECT_EQ(installed.failure, QString());
        const QMap<QString, OnDisk> expected = treeOf(reference);
        EXPECT_GE(expected.size(), 9);
        EXPECT_EQ(installed.tree, expected) << "unpacked:\n" << describe(installed.tree).toStdString() << "by tar:\n"
                                            << describe(expected).toStdString();
    }
}

// Whether an octal field of a header holds digits, then NULs or a blank.
bool plainOctal(const QByteArray& field)
{
    int at = 0;
    while (at < field.size() && field.at(at) >= '0' && field.at(at) <= '7')
        ++at;
    return at > 0 && std::all_of(field.begin() + at, field.end(), [](char c) { return c == '\0' || c == ' '; });
}

TEST(PlainUnpack, ThePlainStreamHoldsOnlyPlainHeaders)
{
    // Every header form the walk takes: pax name, link and size, GNU long
    // name and link, base-256 numbers, the setuid, setgid and sticky bits.
    const QByteArray stream = paxHeader(record("path", "pax/" + QByteArray(110, 'p') + "/f") + record("size", "700"))
        + withMode("ignored", '0', 0, 06755).left(512) + data(700) + longHeader('L', "long/" + QByteArray(110, 'l') + "/g")
        + longHeader('K', "target") + header("ignored", '2', 0)
        + rawHeader("big", '0', 1500, { { 124, base256(1500, 12) }, { 100, base256(07777, 8) }, { 136, base256(1, 12) } })
        + data(1500) + withMode("sticky/", '5', 0, 01777) + kEnd;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString plainPath = work.filePath(QStringLiteral("plain.tar"));
    QStringList names;
    {
        PlainTarWriter writer(plainPath);
        QString failure;
        TarListing listing(
            [&](const TarListing::Member& member) {
                names << member.name;
                failure += writer.addMember(member);
            },
            [&](const char* bytes, qint64 size) { failure += writer.addData(bytes, size); });
        for (int at = 0; at < stream.size(); at += 333)
            listing.feed(stream.constData() + at, qMin(333, stream.size() - at));
        listing.finish();
        ASSERT_EQ(listing.refusal().toStdString(), "");
        failure += writer.finish();
        ASSERT_EQ(failure.toStdString(), "");
    }
    EXPECT_EQ(names.size(), 4);
    const QByteArray plain = readFile(plainPath);
    ASSERT_EQ(plain.size() % 512, 0);
    QList<qint64> sizes;
    for (int at = 0; at + 512 <= plain.size();) {
        const QByteArray block = plain.mid(at, 512);
        if (block == QByteArray(512, '\0')) {
            EXPECT_EQ(plain.mid(at), QByteArray(1024, '\0')) << "anything but the end blocks after a zero block";
            break;
        }
        SCOPED_TRACE(at);
        EXPECT_EQ(block.mid(257, 8), QByteArray("ustar\0" "00", 8));
        EXPECT_TRUE(QByteArray("0125").contains(block.at(156))) << block.at(156);
        for (const auto& field : { qMakePair(100, 8), qMakePair(108, 8), qMakePair(116, 8), qMakePair(124, 12), qMakePair(136, 12),
                                   qMakePair(148, 8) })
            EXPECT_TRUE(plainOctal(block.mid(field.first, field.second))) << block.mid(field.first, field.second).toHex().toStdString();
        EXPECT_EQ(block.mid(100, 8).toInt(nullptr, 8) & ~0777, 0) << "mode bits beyond the permissions";
        const qint64 size = block.mid(124, 11).toLongLong(nullptr, 8);
        sizes << size;
        at += 512 + int((size + 511) / 512 * 512);
    }
    EXPECT_EQ(sizes, QList<qint64>({ 700, 0, 1500, 0 }));
}

TEST(PlainUnpack, MembersThePlainFormatCannotCarryAreRefused)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    UnpackLimits roomy;
    roomy.maxBytes = qint64(1) << 45;
    struct Case {
        const char* name;
        QByteArray stream;
        QString refusal;
    };
    const Case cases[] = {
        { "a name too long for the name field, without a slash to split it at",
          longHeader('L', QByteArray(120, 'n')) + member("x", 1) + kEnd,
          QStringLiteral("Архив обновления содержит файл со слишком длинным именем '") + QString(120, QLatin1Char('n')) + QLatin1Char('\'') },
        { "a name whose last step is too long for the name field",
          longHeader('L', "lib/" + QByteArray(101, 'n')) + member("x", 1) + kEnd,
          QStringLiteral("Архив обновления содержит файл со слишком длинным именем 'lib/") },
        { "a link target too long for its field",
          longHeader('K', QByteArray(101, 't')) + header("l", '2', 0) + kEnd,
          QStringLiteral("Архив обновления содержит ссылку 'l' на слишком длинный путь") },
        { "a size beyond the size field's digits",
          rawHeader("huge", '0', 0, { { 124, base256(quint64(9) << 30, 12) } }),
          QStringLiteral("Архив обновления содержит слишком большой файл 'huge'") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Installed installed = install(work.path(), c.stream, roomy);
        EXPECT_TRUE(installed.failure.startsWith(c.refusal)) << installed.failure.toStdString();
        EXPECT_TRUE(installed.tree.isEmpty()) << describe(installed.tree).toStdString();
    }
}


// The names in folder as the system gives them, byte for byte.
QSet<QByteArray> rawNames(const QString& folder)
{
    QSet<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.insert(name);
    }
    ::closedir(dir);
    return names;
}

// A file named by bytes that need not be text in any encoding.
void writeRawNamed(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    ASSERT_GE(fd, 0) << path.toHex().toStdString();
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    ::close(fd);
    ASSERT_TRUE(whole);
}

// GNU tar, in both of its formats, stores a name's bytes as they are; two
// names in other encodings than UTF-8 differ there, and must not become one
// on the disk, nor reach it changed: the client refuses the archive, naming
// the member by its bytes.
TEST(PlainUnpack, NamesNotInUtf8AreRefusedByTheirBytesNeverMerged)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString source = work.filePath(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(source));
    // "файл" in KOI8-R and in CP1251, two single bytes, and a name too long
    // for the name field (a long-name or an extended header), Cyrillic in
    // UTF-8 before its last byte.
    const QByteArray koi8 = "\xc6\xc1\xca\xcc";
    const QByteArray cp1251 = "\xf4\xe0\xe9\xeb";
    const QByteArray longName = "\xd1\x84" + QByteArray(100, 'l') + "\xe9";
    const QList<QByteArray> names = { "install.sh", "ok", koi8, cp1251, "\xe9", "\xff", longName };
    for (const QByteArray& name : names)
        writeRawNamed(source, name, name == "install.sh" ? QByteArray("#!/bin/sh\nexit 0\n") : name);
    struct Case {
        const char* name;
        QList<QByteArray> members;
        QString escaped; // of the first member refused
    };
    const Case cases[] = {
        { "one-word names in KOI8-R and CP1251 and two single bytes", { "install.sh", "ok", koi8, cp1251, "\xe9", "\xff" },
          QStringLiteral("\\xc6\\xc1\\xca\\xcc") },
        { "a long name", { "install.sh", longName }, QStringLiteral("ф") + QString(100, QLatin1Char('l')) + QStringLiteral("\\xe9") },
    };
    const QString areas = work.filePath(QStringLiteral("areas"));
    ASSERT_TRUE(QDir().mkpath(areas));
    for (const char* format : { "gnu", "posix" }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + ", " + c.name);
            // Named in a list of bytes: arguments would pass through the locale.
            const QString list = work.filePath(QStringLiteral("list"));
            QByteArray listed;
            for (const QByteArray& member : c.members)
                listed += member + '\n';
            writeFile(list, listed);
            const QString archive = work.filePath(QStringLiteral("a.tar"));
            QFile::remove(archive);
            ASSERT_EQ(run(QStringLiteral("tar"), { QStringLiteral("--format=%1").arg(QLatin1String(format)), QStringLiteral("-cf"), archive,
                                                   QStringLiteral("-C"), source, QStringLiteral("-T"), list }),
                      0);
            // tar itself keeps every name apart, byte for byte.
            // QDir removes no name it cannot read as text.
            const QString reference = work.filePath(QStringLiteral("reference"));
            ASSERT_EQ(run(QStringLiteral("rm"), { QStringLiteral("-rf"), reference }), 0);
            ASSERT_TRUE(QDir().mkpath(reference));
            ASSERT_EQ(run(QStringLiteral("tar"), { QStringLiteral("-xf"), archive, QStringLiteral("-C"), reference }), 0);
            EXPECT_EQ(rawNames(reference), QSet<QByteArray>(c.members.begin(), c.members.end()));

            const Installed installed = install(areas, readFile(archive));
            EXPECT_EQ(installed.failure.toStdString(),
                      QStringLiteral("Архив обновления содержит файл с именем не в кодировке UTF-8 '%1'").arg(c.escaped).toStdString());
            EXPECT_TRUE(installed.tree.isEmpty()) << describe(installed.tree).toStdString();
        }
    }
    EXPECT_EQ(run(QStringLiteral("rm"), { QStringLiteral("-rf"), source, work.filePath(QStringLiteral("reference")) }), 0);
}

// Every folder tar makes for a member's path is a file on the disk like any
// other: a few bytes of names deep must not make thousands of folders past
// the bounds. Counted by difference: what the installer takes as the count
// is what tar puts on the disk.
TEST(PlainUnpack, FoldersTarMakesForPathsCountAgainstTheEntryCap)
{
    QByteArray deep;
    for (int i = 0; i < 60; ++i)
        deep += "a/";
    const QByteArray deepMember = longHeader('L', deep + "x") + member("ignored", 1);
    // A folder whose last step fills the name field: ustar carries it
    // without its trailing slash.
    const QByteArray wide = "lib/" + QByteArray(100, 'w');
    const QByteArray wideMembers = longHeader('L', wide + '/') + header("ignored/", '5', 0) + longHeader('L', wide + "/f") + member("ignored", 2);
    struct Case {
        const char* name;
        QByteArray stream;
        qint64 maxEntries;
        bool refused;
    };
    const Case cases[] = {
        { "one member 60 folders deep, the cap one short", deepMember + kEnd, 60, true },
        { "one member 60 folders deep, the cap just enough", deepMember + kEnd, 61, false },
        { "two members sharing their folders, the cap just enough",
          deepMember + longHeader('L', deep + "y") + member("ignored", 1) + kEnd, 62, false },
        { "a folder whose last step is 100 bytes", wideMembers + kEnd, 3, false },
        { "a folder whose last step is 100 bytes, the cap one short", wideMembers + kEnd, 2, true },
    };
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnpackLimits limits;
        limits.maxEntries = c.maxEntries;
        const Installed installed = install(work.path(), c.stream, limits);
        if (c.refused) {
            EXPECT_EQ(installed.failure.toStdString(),
                      QStringLiteral("Архив обновления содержит больше %1 файлов и каталогов").arg(c.maxEntries).toStdString());
            EXPECT_TRUE(installed.tree.isEmpty()) << describe(installed.tree).toStdString();
        } else {
            // Unpacked whole: only the missing script failed.
            EXPECT_TRUE(installed.failure.startsWith(QStringLiteral("Ошибка установки: '"))) << installed.failure.toStdString();
            EXPECT_EQ(installed.tree.size(), c.maxEntries) << describe(installed.tree).toStdString();
            QMap<QString, OnDisk> unpacked;
            for (auto it = installed.tree.begin(); it != installed.tree.end(); ++it)
                unpacked.insert(it.key(), comparable(*it));
            EXPECT_EQ(unpacked, walksTree(c.stream)) << describe(unpacked).toStdString();
        }
    }
}

// Two members onto one name would leave only the last; a member through a
// link would be written wherever the link points. Each such archive is
// refused whole; a folder named again is no loss and is taken.
TEST(PlainUnpack, TwoMembersOnOneNameOrThroughANonFolderAreRefused)
{
    const QString twice = QStringLiteral("Архив обновления содержит два файла с именем '");
    const QString through = QStringLiteral("Архив обновления содержит файл '");
    struct Case {
        const char* name;
        QByteArray stream;
        QString refusal; // a prefix; empty: taken
    };
    const Case cases[] = {
        { "a file twice, spelled two ways", member("a", 1) + member("./a", 2) + kEnd, twice + QStringLiteral("./a'") },
        { "a file and a link", member("lib//s", 1) + rawHeader("lib/./s", '2', 0, {}, octalChecksum, "/etc/shadow") + kEnd,
          twice + QStringLiteral("lib/./s'") },
        { "a file onto a folder tar made", member("d/f", 1) + member("d", 1) + kEnd, twice + QStringLiteral("d'") },
        { "a file named as the unpack folder", member("./.", 1) + kEnd, twice + QStringLiteral("./.'") },
        { "a file through a link", rawHeader("l", '2', 0, {}, octalChecksum, "/etc") + member("l/cron", 1) + kEnd,
          through + QStringLiteral("l/cron' внутри 'l', который не каталог") },
        { "a file through a file", member("f", 1) + member("f/g", 1) + kEnd, through + QStringLiteral("f/g' внутри 'f', который не каталог") },
        { "the unpack folder and a folder named again, before and after its file",
          header("./", '5', 0) + header("d/", '5', 0) + member("d/f", 1) + header("./d", '5', 0) + kEnd, QString() },
    };
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Installed installed = install(work.path(), c.stream);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(installed.failure.startsWith(QStringLiteral("Ошибка установки: '"))) << installed.failure.toStdString();
            QMap<QString, OnDisk> unpacked;
            for (auto it = installed.tree.begin(); it != installed.tree.end(); ++it)
                unpacked.insert(it.key(), comparable(*it));
            EXPECT_EQ(unpacked, walksTree(c.stream)) << describe(unpacked).toStdString();
        } else {
            EXPECT_TRUE(installed.failure.startsWith(c.refusal)) << installed.failure.toStdString();
            EXPECT_TRUE(installed.tree.isEmpty()) << describe(installed.tree).toStdString();
        }
    }
}

// Root unpacks the archive: the owners its headers name, by number or by a
// name this system knows, are the server's choice and never reach the disk.
TEST(PlainUnpack, MembersOfOtherOwnersUnpackOwnedByRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root's tar gives files the owners their headers name";
    const auto owned = [](const QByteArray& name, char type, qint64 size, const QByteArray& link = QByteArray()) {
        return rawHeader(name, type, size,
                         { { 108, octal(1000, 8) }, { 116, octal(1000, 8) }, { 265, QByteArray("daemon\0", 7) }, { 297, QByteArray("daemon\0", 7) } },
                         octalChecksum, link);
    };
    const QByteArray stream = owned("d/", '5', 0) + owned("d/f", '0', 3) + data(3) + owned("d/l", '2', 0, "f")
        + rawHeader("big-id", '0', 0, { { 108, base256(70000, 8) }, { 116, base256(70000, 8) } }) + kEnd;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString areas = work.filePath(QStringLiteral("areas"));
    ASSERT_TRUE(QDir().mkpath(areas));
    QMap<QString, QPair<uint, uint>> owners;
    {
        const DownloadArea area(areas);
        writeFile(area.archivePath(), gzip(stream));
        Installer installer(area, UnpackLimits());
        EXPECT_TRUE(installer.run().startsWith(QStringLiteral("Ошибка установки: '")));
        for (const char* name : { "d", "d/f", "d/l", "big-id" }) {
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(area.unpackDir() + QLatin1Char('/') + QLatin1String(name)).constData(), &info), 0) << name;
            owners.insert(QLatin1String(name), { info.st_uid, info.st_gid });
        }
    }
    const QPair<uint, uint> root(0, 0);
    EXPECT_EQ(owners, (QMap<QString, QPair<uint, uint>>{ { "d", root }, { "d/f", root }, { "d/l", root }, { "big-id", root } }));
}

// tar would drop a leading slash or the steps up to a "..", and so write
// another file than the one named, or one outside the folder: each such
// name is refused on its own, after a member that is fine, and nothing of
// the archive is written anywhere.
TEST(PlainUnpack, AbsoluteNamesAndDotDotStepsAreRefusedEachOnItsOwn)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString areas = work.filePath(QStringLiteral("areas"));
    ASSERT_TRUE(QDir().mkpath(areas));
    const QByteArray outside = QFile::encodeName(work.filePath(QStringLiteral("outside")));
    const QList<QByteArray> names = { outside, "//" + outside, "../../outside", "ok/../../../outside", "ok/..", "..",
                                      "./../outside" };
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        for (const QByteArray& bad : { member(name, 1), longHeader('L', name) + member("ignored", 1),
                                       paxHeader(record("path", name)) + member("ignored", 1) }) {
            const Installed installed = install(areas, member("ok/fine", 1) + bad + kEnd);
            EXPECT_EQ(installed.failure.toStdString(),
                      QStringLiteral("Архив обновления содержит файл с недопустимым именем '%1'").arg(QString::fromUtf8(name)).toStdString());
            EXPECT_TRUE(installed.tree.isEmpty()) << describe(installed.tree).toStdString();
            EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{ QStringLiteral("areas") });
            EXPECT_EQ(QDir(areas).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
        }
    }
}

} // namespace
