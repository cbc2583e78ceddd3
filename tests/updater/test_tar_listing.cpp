// The update archive's listing as tar will unpack it: real archives of
// every format tar writes are listed whole, and any stream whose members
// tar would write otherwise than they are listed, or read otherwise than
// the walk, is refused.
#include "log_escape.h"
#include "tar_bytes.h"
#include "tar_listing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

namespace {

using namespace tarbytes;

// What one walk left behind: the members reported through the callback and the refusal, empty when
// the stream was accepted. names and sizes run in parallel, one entry each per reported member.
// Members reported before a refusal stay here, so a refused stream can still have entries.
struct Listed {
    QStringList names;
    QList<qint64> sizes;
    QString refusal;
};

// Runs a whole stream through a fresh TarListing. Pieces of 333 bytes do not divide 512, so blocks
// straddle calls: the first header arrives as bytes 0-332 and 333-511, the second part sharing its
// piece with what follows. The last piece is whatever is left, 25 bytes for a stream of 1024. The
// loop does not look at the refusal, so feed() has to bear further calls after one.
Listed list(const QByteArray& stream)
{
    Listed listed;
    // The callback writes into the local by reference, so listed is declared first and outlives
    // the walk that uses it.
    TarListing listing([&listed](const TarListing::Member& member) {
        listed.names << member.name;
        listed.sizes << member.size;
    });
    // In uneven pieces, as a pipe gives them.
    for (int at = 0; at < stream.size(); at += 333)
        listing.feed(stream.constData() + at, qMin(333, stream.size() - at));
    // Has to come after the last piece and before the refusal is read: that a stream stops inside
    // a member can only be known once no more bytes follow. An empty stream skips the loop and
    // still gets here.
    listing.finish();
    listed.refusal = listing.refusal();
    return listed;
}

TEST(TarListing, MembersAreListedByWhatTarWritesAndOddOnesRefused)
{
    // The start of the message shared by the cases whose bytes break the format, unlike those
    // refused for a readable member's kind, name or link target, whose messages quote it.
    const QString unreadable = QStringLiteral("Ошибка распаковки: список файлов архива не читается");
    // names and sizes are what is expected even from a refused stream: the members reported before
    // the walk stopped.
    struct Case {
        const char* name;
        QByteArray stream;
        QStringList names;
        QList<qint64> sizes;
        QString refusal; // a prefix; empty: none
    };
    // Two cases to trace. In "an extended size", left(512) keeps only the header of big, which
    // says 0 bytes; "next" is found only if the walk skips by the extended 1500. In "a stream cut
    // inside a member", 1024 bytes hold the header and 512 of the 2000 data bytes, so f is already
    // listed when the cut is noticed. A member refused for its own kind or name is not listed.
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
        // The client carries names as text: bytes that are not UTF-8 would
        // reach the disk changed. A byte order mark is text and is kept.
        { "a name starting with a byte order mark", member("\xef\xbb\xbf" "bom", 1) + kEnd, { QStringLiteral("\uFEFFbom") }, { 1 }, QString() },
        { "an extended name not in UTF-8", paxHeader(record("path", "lib/\xe9t\xe9")) + member("ignored", 1) + kEnd, {}, {},
          QStringLiteral("Архив обновления содержит файл с именем не в кодировке UTF-8 'lib/\\xe9t\\xe9'") },
        { "a link to a path not in UTF-8", rawHeader("l", '2', 0, {}, octalChecksum, "\xd0") + kEnd, {}, {},
          QStringLiteral("Архив обновления содержит ссылку 'l' на путь не в кодировке UTF-8 '\\xd0'") },
        // tar drops the steps up to the last "..": the link would be made to
        // another file than the one named.
        { "a hard link to a name tar rewrites", member("f", 1) + rawHeader("h", '1', 0, {}, octalChecksum, "../f") + kEnd, { "f" }, { 1 },
          QStringLiteral("Архив обновления содержит файл с недопустимым именем '../f'") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Listed listed = list(c.stream);
        EXPECT_EQ(listed.names, c.names);
        EXPECT_EQ(listed.sizes, c.sizes);
        // The empty prefix needs its own branch: startsWith() holds for an empty prefix whatever
        // the message, so a stream that should pass would pass this check even when refused.
        if (c.refusal.isEmpty())
            EXPECT_TRUE(listed.refusal.isEmpty()) << listed.refusal.toStdString();
        else
            EXPECT_TRUE(listed.refusal.startsWith(c.refusal)) << listed.refusal.toStdString();
    }
}

// Here tar itself writes the archives, so the walk is checked against real headers and not only
// against those built by hand. One tree is packed in three formats and must give the same listing
// each time.
TEST(TarListing, ArchivesOfEveryFormatTarWritesAreListedWhole)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString source = work.filePath(QStringLiteral("src"));
    // Too long for the name field: each format stores it its own way.
    const QString folder = QStringLiteral("lib/") + QString(60, QLatin1Char('a')) + QLatin1Char('/');
    // 4 + 60 + 1 characters of folder and 80 of file name make 145, over the 100 bytes of the name
    // field. The slash matters for ustar, which can only store such a path split at one: the part
    // before it goes to the prefix field, the 80 characters after it to the name field.
    const QString longName = folder + QString(80, QLatin1Char('n'));
    ASSERT_TRUE(QDir().mkpath(source + QLatin1Char('/') + folder));
    QFile file(source + QLatin1Char('/') + longName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 70000 bytes are 136 blocks of 512 and 368 bytes more, so the walk must also step over the
    // padding of the last block to find the next member.
    file.write(QByteArray(70000, 'x'));
    file.close();
    QFile shortFile(source + QLatin1String("/lib/s"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("abc");
    shortFile.close();
    // The target is stored as the relative text "lib". tar packs the link itself and does not
    // follow it, hence one entry of size 0 and no second copy of the folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("lib"), source + QLatin1String("/link")));
    // Makes "hard" a second name of the same file as lib/s. execute() gives a negative value if ln
    // cannot be started, so that fails the assertion too.
    ASSERT_EQ(QProcess::execute(QStringLiteral("ln"), { source + QLatin1String("/lib/s"), source + QLatin1String("/hard") }), 0);

    for (const char* format : { "gnu", "pax", "ustar" }) {
        SCOPED_TRACE(format);
        const QString archive = work.filePath(QLatin1String(format) + QLatin1String(".tar"));
        // The order of the listing is fixed here: --sort=name replaces the file system's own order
        // inside lib, and the three arguments are taken as given. As lib comes before hard, lib/s
        // carries the 3 bytes and hard is written as a link to it. -C keeps the path of the
        // temporary folder out of the names.
        ASSERT_EQ(QProcess::execute(QStringLiteral("tar"), { QStringLiteral("--format=%1").arg(QLatin1String(format)), QStringLiteral("--sort=name"), QStringLiteral("-cf"), archive,
                                                            QStringLiteral("-C"), source, QStringLiteral("lib"), QStringLiteral("link"), QStringLiteral("hard") }),
                  0);
        QFile tarFile(archive);
        ASSERT_TRUE(tarFile.open(QIODevice::ReadOnly));
        const Listed listed = list(tarFile.readAll());
        EXPECT_TRUE(listed.refusal.isEmpty()) << listed.refusal.toStdString();
        EXPECT_EQ(listed.names, QStringList({ QStringLiteral("lib/"), folder, longName, QStringLiteral("lib/s"), QStringLiteral("link"), QStringLiteral("hard") }));
        // In step with the names above: the two folders, the symbolic link and the hard link carry
        // no data, so only the long file and lib/s have a size.
        EXPECT_EQ(listed.sizes, QList<qint64>({ 0, 0, 70000, 3, 0, 0 }));
    }
}

// What "tar -tv" of the real tar makes of a stream: each member's name and
// size, and whether it read the whole stream without an error.
struct TarView {
    QStringList names;
    QList<qint64> sizes;
    // Stays false when tar does not start or does not finish in time, so an accepted stream then
    // fails the test.
    bool clean = false;
    QString errors;
};

// Runs tar on the archive and takes its verbose listing apart by columns. The options and
// environment keep those columns fixed whatever the machine's settings.
TarView tarView(const QString& archive)
{
    QProcess tar;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the messages and the layout of the listing from following the user's locale.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    tar.setProcessEnvironment(environment);
    // Numeric owners keep the second column free of names from the machine's user database.
    // Literal quoting prints names as they are, so they can be compared with those of the walk.
    tar.start(QStringLiteral("tar"), { QStringLiteral("-tvf"), archive, QStringLiteral("--numeric-owner"), QStringLiteral("--quoting-style=literal") });
    TarView view;
    // False both after 60 seconds and when tar could not be started; the view is then returned
    // empty and not clean.
    if (!tar.waitForFinished(60000))
        return view;
    // The exit code means something only after a normal exit, so both are asked. Text on the error
    // stream does not count by itself: tar warns of a lone zero block and still exits with 0.
    view.clean = tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
    view.errors = QString::fromUtf8(tar.readAllStandardError());
    // "<mode> <uid>/<gid> <size> <date> <time> <name>", a link's name
    // followed by " -> <target>" or " link to <target>"; the names here
    // hold no blanks.
    for (const QByteArray& line : tar.readAllStandardOutput().split('\n')) {
        // tar pads the size column with blanks, so splitting at each blank gives empty fields,
        // which the loop below drops.
        const QList<QByteArray> fields = line.split(' ');
        QList<QByteArray> words;
        // Stopping at six words cuts off a link's target. "lrwxrwxrwx 0/0 0 1970-01-01 00:00 link
        // -> lib" ends at "link", with the size at index 2 and the name at index 5.
        for (const QByteArray& field : fields)
            if (!field.isEmpty() && words.size() < 6)
                words << field;
        // Skips the empty piece after the final newline. A line of exactly five words is kept, as
        // a member whose name is empty.
        if (words.size() < 5)
            continue;
        view.sizes << words.at(2).toLongLong();
        view.names << QString::fromUtf8(words.size() > 5 ? words.at(5) : QByteArray());
    }
    return view;
}

// The walk against tar's own reading of the same streams: wherever the two
// differ, or tar reads a stream only with errors, the walk refuses it.
TEST(TarListing, WhereverTarReadsAStreamOtherwiseTheWalkRefusesIt)
{
    // Whole headers used as a member's data. A reader that misjudges that member lists hidden-fifo
    // and the rest. The length must be a multiple of 512, because the cases put the next header
    // straight after it without padding.
    const QByteArray hidden = header("hidden-fifo", '6', 0) + header("hidden-dir/", '5', 0) + member("hidden-file", 10);
    // Gives a function that spells a checksum in octal between the given bytes: for a sum of 4000
    // and a prefix of two blanks, "  7640" and then the suffix. The bytes are captured by value
    // because the temporaries passed in are gone by the time the checksum is written.
    const auto spelled = [](const QByteArray& before, const QByteArray& after) {
        return [before, after](int sum) { return before + QByteArray::number(sum, 8) + after; };
    };
    const auto base256Checksum = [](int sum) { return base256(quint64(sum), 8); };
    struct Case {
        const char* name;
        QByteArray stream;
        bool accepted; // by the walk
    };
    // The pairs in braces put raw bytes at an offset of the header: 100 is the mode, 108 the user
    // id, 124 the size. The user id case uses 2^33, which needs 34 bits. Some refusals are
    // stricter than tar, which can list the names in "names tar rewrites" without an error.
    const Case cases[] = {
        { "plain members, a folder, and links named install.sh",
          member("./install.sh", 700) + header("./lib/", '5', 0) + rawHeader("./install.sh", '2', 0, {}, octalChecksum, "lib/s")
              + rawHeader("install.sh", '1', 0, {}, octalChecksum, "./install.sh") + kEnd,
          true },
        { "duplicate names, the second a symbolic link",
          member("install.sh", 3) + member("install.sh", 5) + rawHeader("install.sh", '2', 0, {}, octalChecksum, "/etc/shadow") + kEnd, true },
        { "a header hidden in a member's data", rawHeader("a", '0', hidden.size()) + hidden + member("b", 1) + kEnd, true },
        // tar reads the checksum as octal only: it skips this header and
        // reads the member's data as headers.
        { "a base-256 checksum over hidden headers", rawHeader("a", '0', hidden.size(), {}, base256Checksum) + hidden + kEnd, false },
        { "a bad checksum over hidden headers", header("a", '0', hidden.size(), 1) + hidden + kEnd, false },
        { "the checksum in tar's other spellings",
          rawHeader("a", '0', 0, {}, spelled(QByteArray("\0", 1), QByteArray(" ")))
              + rawHeader("b", '0', 0, {}, spelled("  ", QByteArray("\0x", 2))) + rawHeader("c", '0', 0, {}, spelled("\t0", "\t")) + kEnd,
          true },
        { "a checksum of blanks", rawHeader("a", '0', 0, {}, [](int) { return QByteArray(8, ' '); }) + kEnd, false },
        { "base-256 numbers where tar takes them",
          rawHeader("big", '0', 1500, { { 124, base256(1500, 12) }, { 100, base256(0644, 8) }, { 108, base256(1000, 8) }, { 136, base256(1, 12) } })
              + data(1500) + member("next", 1) + kEnd,
          true },
        { "a size of NULs only", rawHeader("a", '0', 0, { { 124, QByteArray(12, '\0') } }) + member("b", 1) + kEnd, true },
        { "a negative base-256 size", rawHeader("a", '0', 0, { { 124, QByteArray(12, char(0xff)) } }) + kEnd, false },
        { "a mode tar cannot read", rawHeader("a", '0', 0, { { 100, QByteArray("zz\0\0\0\0\0\0", 8) } }) + kEnd, false },
        { "a user id beyond 32 bits", rawHeader("a", '0', 0, { { 108, base256(quint64(1) << 33, 8) } }) + kEnd, false },
        { "a hard link carrying data tar skips as headers", member("f", 3) + header("install.sh", '1', hidden.size()) + hidden + kEnd, false },
        { "GNU long name and long link",
          longHeader('L', "lib/" + QByteArray(120, 'n')) + member("short", 4) + longHeader('K', "lib/" + QByteArray(120, 't'))
              + longHeader('L', "install.sh") + header("ignored", '2', 0) + kEnd,
          true },
        { "an empty long name", longHeader('L', QByteArray()) + member("x", 0) + kEnd, false },
        { "pax path, link path and size",
          paxHeader(record("path", "install.sh") + record("size", "1500")) + member("ignored", 0).left(512) + data(1500)
              + paxHeader(record("linkpath", "/etc/shadow") + record("path", "lib/l")) + header("ignored2", '2', 0) + member("c", 1) + kEnd,
          true },
        { "an empty pax path", paxHeader(record("path", "")) + member("x", 0) + kEnd, false },
        { "a pax path in a global header", paxHeader(record("path", "install.sh"), 'g') + member("x", 0) + kEnd, false },
        { "a Solaris extended header", paxHeader(record("path", "y"), 'X') + member("x", 0) + kEnd, false },
        { "names tar rewrites", member("/etc/cron.d/x", 0) + member("a/../../b", 0) + kEnd, false },
        { "a lone zero block, then members tar never reads", member("a", 1) + QByteArray(512, '\0') + member("b", 1) + kEnd, true },
    };
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // Counts the streams really compared with tar. If the walk refused everything, the comparisons
    // in the loop would never run.
    int accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = work.filePath(QStringLiteral("a.tar"));
        QFile file(archive);
        // Each case reuses the same path, so the file is truncated: the tail of a longer earlier
        // stream would otherwise be read as part of this one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.stream);
        // Must come before tarView(): closing flushes the buffered bytes, and tar reads the file
        // from another process.
        file.close();
        const Listed listed = list(c.stream);
        const TarView tar = tarView(archive);
        // The comparison goes one way: an accepted stream must be read by tar without errors and
        // with the same names and sizes in the same order, while a refused one is not held against
        // tar.
        if (listed.refusal.isEmpty()) {
            ++accepted;
            EXPECT_TRUE(tar.clean) << "the walk took what tar reads with errors: " << tar.errors.toStdString();
            EXPECT_EQ(listed.names, tar.names);
            EXPECT_EQ(listed.sizes, tar.sizes);
        }
        // Checked for every case, so a stream wrongly refused, which skips the comparison above,
        // still fails and shows its message.
        EXPECT_EQ(listed.refusal.isEmpty(), c.accepted) << listed.refusal.toStdString();
    }
    EXPECT_GT(accepted, 0);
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

TEST(EscapedBytesForLog, BytesThatAreNoUtf8CharacterAreWrittenEachAsItsOwnEscape)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString escaped;
    };
    // In "a character cut short", the first d1 opens a two-byte character, but the next byte, d1
    // again, cannot continue it. Only the first is escaped and reading resumes at the second,
    // which with 84 makes ф. Overlong forms and surrogates are escaped byte by byte as well,
    // though their bits follow the UTF-8 pattern.
    const Case cases[] = {
        { "UTF-8 throughout, a newline escaped as in text", "\xd1\x84\n\xf0\x9f\x98\x80", QStringLiteral("ф\\n\U0001F600") },
        { "a KOI8-R word", "\xc6\xc1\xca\xcc", QStringLiteral("\\xc6\\xc1\\xca\\xcc") },
        { "a character cut short, then a whole one", "\xd1\xd1\x84", QStringLiteral("\\xd1ф") },
        { "an overlong slash and an encoded surrogate", "\xc0\xaf\xed\xa0\x80", QStringLiteral("\\xc0\\xaf\\xed\\xa0\\x80") },
        { "a backslash, so that a byte's escape cannot be forged", "\\xe9\xe9", QStringLiteral("\\\\xe9\\xe9") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapedBytesForLog(c.bytes).toStdString(), c.escaped.toStdString());
    }
}

TEST(BoundedForLog, OnlyWholeEscapesOfTheKeptEndAreKeptAndACutIsMarked)
{
    struct Case {
        const char* name;
        QString text;
        // The limit applies to the text after escaping and does not include the mark of a cut.
        int maxChars;
        KeptEnd kept;
        QString bounded;
    };
    // In the second case a and b take 2 characters and the escape byte 4 more as \x1b; 6 is over
    // 5, so the text stops at "ab". The total in the mark counts the text before escaping, here 6.
    // It counts UTF-16 units: in the last case the character beyond the first plane is 2 of the 4,
    // and 1 + 2 exceeds the limit of 2, so only "a" is kept.
    const Case cases[] = {
        { "a text that fits, escaped", QStringLiteral("a\nb"), 4, KeptEnd::Start, QStringLiteral("a\\nb") },
        { "the start, without half an escape", QStringLiteral("ab\x1b[2J"), 5, KeptEnd::Start,
          QStringLiteral("ab…[конец обрезан, всего символов: 6]") },
        { "the end, without half an escape", QStringLiteral("x\x07yz"), 4, KeptEnd::Finish,
          QStringLiteral("yz[начало обрезано, всего символов: 4]") },
        { "a character beyond the first plane is kept whole or not at all", QStringLiteral("a\U0001F600b"), 2, KeptEnd::Start,
          QStringLiteral("a…[конец обрезан, всего символов: 4]") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boundedForLog(c.text, c.maxChars, c.kept), c.bounded);
    }
}

} // namespace
