// The update archive's listing as tar will unpack it: real archives of
// every format tar writes are listed whole, and any stream whose members
// tar would write otherwise than they are listed, or read otherwise than
// the walk, is refused.
#include "log_escape.h"
#include "tar_listing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace {

struct Listed {
    QStringList names;
    QList<qint64> sizes;
    QString refusal;
};

Listed list(const QByteArray& stream)
{
    Listed listed;
    TarListing listing([&listed](const TarListing::Member& member) {
        listed.names << member.name;
        listed.sizes << member.size;
    });
    // In uneven pieces, as a pipe gives them.
    for (int at = 0; at < stream.size(); at += 333)
        listing.feed(stream.constData() + at, qMin(333, stream.size() - at));
    listing.finish();
    listed.refusal = listing.refusal();
    return listed;
}

QByteArray octal(qint64 value, int width)
{
    return QByteArray::number(value, 8).rightJustified(width - 1, '0') + '\0';
}

// A ustar header with a right checksum unless told otherwise.
QByteArray header(const QByteArray& name, char type, qint64 size, int checksumError = 0)
{
    QByteArray block(512, '\0');
    block.replace(0, name.size(), name);
    block.replace(100, 8, octal(0644, 8));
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
    block.replace(148, 8, octal(sum + checksumError, 7) + ' ');
    return block;
}

QByteArray data(qint64 size)
{
    QByteArray bytes(int(size), 'd');
    bytes.append(QByteArray(int((512 - size % 512) % 512), '\0'));
    return bytes;
}

QByteArray member(const QByteArray& name, qint64 size)
{
    return header(name, '0', size) + data(size);
}

QByteArray paxHeader(const QByteArray& records)
{
    return header("./PaxHeaders/x", 'x', records.size()) + records + QByteArray(int((512 - records.size() % 512) % 512), '\0');
}

QByteArray record(const QByteArray& keyword, const QByteArray& value)
{
    const QByteArray body = ' ' + keyword + '=' + value + '\n';
    int length = body.size() + 1;
    while (QByteArray::number(length).size() + body.size() != length)
        ++length;
    return QByteArray::number(length) + body;
}

const QByteArray kEnd(1024, '\0');

TEST(TarListing, MembersAreListedByWhatTarWritesAndOddOnesRefused)
{
    const QString unreadable = QStringLiteral("Ошибка распаковки: список файлов архива не читается");
    struct Case {
        const char* name;
        QByteArray stream;
        QStringList names;
        QList<qint64> sizes;
        QString refusal; // a prefix; empty: none
    };
    const Case cases[] = {
        { "plain members, the end, and what tar never reads after it",
          member("install.sh", 700) + header("lib/", '5', 0) + header("link", '2', 0) + kEnd + member("hidden", 9000000),
          { "install.sh", "lib/", "link" }, { 700, 0, 0 }, QString() },
        { "an extended size over the header's", paxHeader(record("size", "1500")) + member("big", 0).left(512) + data(1500) + member("next", 1) + kEnd,
          { "big", "next" }, { 1500, 1 }, QString() },
        { "a sparse member of the pax format",
          paxHeader(record("GNU.sparse.major", "1") + record("GNU.sparse.name", "./f") + record("GNU.sparse.realsize", "1")) + member("./GNUSparseFile.1/f", 1024) + kEnd,
          {}, {}, QStringLiteral("Архив обновления содержит './f' недопустимого вида") },
        { "a sparse member of the old format", header("f", 'S', 0) + kEnd, {}, {}, QStringLiteral("Архив обновления содержит 'f' недопустимого вида") },
        { "a character device", header("dev", '3', 0) + kEnd, {}, {}, QStringLiteral("Архив обновления содержит 'dev' недопустимого вида") },
        { "a contiguous file", header("c", '7', 10) + data(10) + kEnd, {}, {}, QStringLiteral("Архив обновления содержит 'c' недопустимого вида") },
        // The name is the server's: it must not reach the log as lines or
        // terminal commands of its own.
        { "a device named with a newline and an escape sequence", header("dev\n<3>forged\x1b[2J", '3', 0) + kEnd, {}, {},
          QStringLiteral("Архив обновления содержит 'dev\\n<3>forged\\x1b[2J' недопустимого вида") },
        { "a sparse member whose extended name holds a newline",
          paxHeader(record("GNU.sparse.major", "1") + record("GNU.sparse.name", "./f\nx\x1b]0;t\x07") + record("GNU.sparse.realsize", "1"))
              + member("./GNUSparseFile.1/f", 1024) + kEnd,
          {}, {}, QStringLiteral("Архив обновления содержит './f\\nx\\x1b]0;t\\x07' недопустимого вида") },
        { "a bad checksum", header("f", '0', 0, 1) + kEnd, {}, {}, unreadable },
        { "a directory carrying data", header("d/", '5', 600) + data(600) + kEnd, {}, {}, unreadable },
        { "a malformed extended record", paxHeader("99 size=5\n") + member("f", 5) + kEnd, {}, {}, unreadable },
        { "two extended headers before one member", paxHeader(record("size", "5")) + paxHeader(record("size", "6")) + member("f", 6) + kEnd,
          {}, {}, unreadable },
        { "a stream cut inside a member", member("f", 2000).left(1024), { "f" }, { 2000 }, unreadable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Listed listed = list(c.stream);
        EXPECT_EQ(listed.names, c.names);
        EXPECT_EQ(listed.sizes, c.sizes);
        if (c.refusal.isEmpty())
            EXPECT_TRUE(listed.refusal.isEmpty()) << listed.refusal.toStdString();
        else
            EXPECT_TRUE(listed.refusal.startsWith(c.refusal)) << listed.refusal.toStdString();
    }
}

TEST(TarListing, ArchivesOfEveryFormatTarWritesAreListedWhole)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString source = work.filePath(QStringLiteral("src"));
    // Too long for the name field: each format stores it its own way.
    const QString folder = QStringLiteral("lib/") + QString(60, QLatin1Char('a')) + QLatin1Char('/');
    const QString longName = folder + QString(80, QLatin1Char('n'));
    ASSERT_TRUE(QDir().mkpath(source + QLatin1Char('/') + folder));
    QFile file(source + QLatin1Char('/') + longName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(70000, 'x'));
    file.close();
    QFile shortFile(source + QLatin1String("/lib/s"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("abc");
    shortFile.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("lib"), source + QLatin1String("/link")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("ln"), { source + QLatin1String("/lib/s"), source + QLatin1String("/hard") }), 0);

    for (const char* format : { "gnu", "pax", "ustar" }) {
        SCOPED_TRACE(format);
        const QString archive = work.filePath(QLatin1String(format) + QLatin1String(".tar"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("tar"), { QStringLiteral("--format=%1").arg(QLatin1String(format)), QStringLiteral("--sort=name"), QStringLiteral("-cf"), archive,
                                                            QStringLiteral("-C"), source, QStringLiteral("lib"), QStringLiteral("link"), QStringLiteral("hard") }),
                  0);
        QFile tarFile(archive);
        ASSERT_TRUE(tarFile.open(QIODevice::ReadOnly));
        const Listed listed = list(tarFile.readAll());
        EXPECT_TRUE(listed.refusal.isEmpty()) << listed.refusal.toStdString();
        EXPECT_EQ(listed.names, QStringList({ QStringLiteral("lib/"), folder, longName, QStringLiteral("lib/s"), QStringLiteral("link"), QStringLiteral("hard") }));
        EXPECT_EQ(listed.sizes, QList<qint64>({ 0, 0, 70000, 3, 0, 0 }));
    }
}

TEST(EscapedForLog, OnlyWhatCouldForgeOrHideALineIsEscaped)
{
    struct Case {
        const char* name;
        QString text;
        QString escaped;
    };
    const Case cases[] = {
        { "plain text, Cyrillic and a character beyond the first plane",
          QStringLiteral("install.sh каталог/файл \U0001F600"), QStringLiteral("install.sh каталог/файл \U0001F600") },
        { "a newline, a return and a tab", QStringLiteral("a\nb\rc\td"), QStringLiteral("a\\nb\\rc\\td") },
        { "an escape sequence and a bell", QStringLiteral("\x1b[31mred\x07"), QStringLiteral("\\x1b[31mred\\x07") },
        { "DEL and a C1 control", QStringLiteral("x\x7fy\u0085z"), QStringLiteral("x\\x7fy\\x85z") },
        { "the line separator and a direction override", QStringLiteral("a\u2028b\u202Ec"), QStringLiteral("a\\u2028b\\u202ec") },
        { "a backslash, so that an escape cannot be forged", QStringLiteral("a\\nb"), QStringLiteral("a\\\\nb") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapedForLog(c.text), c.escaped);
    }
}

} // namespace
