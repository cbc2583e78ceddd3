// The update client against servers that trickle, flood and lie, and
// archives that are bombs or point outside: every run ends on its own, stays
// within 64 MB, leaves no folder and no script behind, and says what
// happened. The client runs as a process of its own (update_client_probe) so
// that its peak memory and page faults are its own.
#include "tar_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr qint64 kPeakLimitKb = 64 * 1024;
// Limits that only a client that never ends reaches.
constexpr int kRunLimitMsecs = 120000;
constexpr int kConditionLimitMsecs = 60000;
// How long the client waits for its connection to be answered.
constexpr int kClientConnectWaitMsecs = 30000;

// Polls cheaply for a condition, giving up only after limitMsecs.
template <typename Condition>
bool waitFor(Condition condition, int limitMsecs = kConditionLimitMsecs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMsecs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process that has ended but not been reaped counts as gone.
bool alive(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z';
}

// Whether a TCP connection in the network namespace of pid waits for the
// answer to its request (SYN-SENT).
bool connectionPending(qint64 pid)
{
    for (const char* table : { "tcp", "tcp6" }) {
        const QList<QByteArray> lines = readFile(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(table))).split('\n');
        for (const QByteArray& line : lines.mid(1)) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields.at(3) == "02")
                return true;
        }
    }
    return false;
}

// One hostile server, for one connection.
class HostileServer
{
public:
    explicit HostileServer(const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{ QStringLiteral(DV_HOSTILE_SERVER) } + arguments);
        while (m_process.waitForReadyRead(kConditionLimitMsecs) || m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                m_port = line.mid(5).toUShort();
                return;
            }
        }
    }
    ~HostileServer()
    {
        m_process.kill();
        m_process.waitForFinished(kConditionLimitMsecs);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

struct ProbeRun {
    bool ended = false;       // on its own, within the limit
    bool exitedNormally = false;
    int status = -1;
    QByteArray out;
    QString err;
    qint64 peakKb = -1;
    qint64 minorFaults = -1;
};

class UpdateClientBoundsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QDir().mkpath(downloadBase()));
    }

    QString path(const QString& name) const { return m_work.filePath(name); }
    QString downloadBase() const { return path(QStringLiteral("downloads")); }
    QString marker() const { return path(QStringLiteral("script-ran")); }

    // The probe's command line against server, with the client's settings.
    QStringList probeCommand(const HostileServer& server, const QString& mode, const QStringList& extra = {}) const
    {
        return probeCommand(server.address(), mode, extra);
    }

    QStringList probeCommand(const QString& serverAddress, const QString& mode, const QStringList& extra = {}) const
    {
        return QStringList{ QStringLiteral(DV_UPDATE_PROBE), QStringLiteral("--server"), serverAddress,
                            QStringLiteral("--mode"), mode, QStringLiteral("--download-base"), downloadBase(),
                            QStringLiteral("--report"), path(QStringLiteral("report")) }
            + extra;
    }

    // The probe in a network namespace of its own (root, as unshare needs),
    // where a documentation network is routed to the loopback device without
    // being one of its addresses: what is sent there is dropped without an
    // answer or an error, so a connection to it stays pending for as long as
    // the client waits, whatever the kernel or the load.
    QStringList unansweredProbeCommand(const QString& mode, const QStringList& extra = {}) const
    {
        return QStringList{ QStringLiteral("unshare"), QStringLiteral("--net"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("ip link set lo up && ip route add 192.0.2.0/24 dev lo && exec \"$0\" \"$@\"") }
            + probeCommand(QStringLiteral("192.0.2.1:13131"), mode, extra);
    }

    void start(QProcess& probe, const QStringList& command) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        if (m_standIns)
            environment.insert(QStringLiteral("PATH"), standInDir() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        probe.setProcessEnvironment(environment);
        probe.setStandardOutputFile(path(QStringLiteral("out")));
        probe.setStandardErrorFile(path(QStringLiteral("err")));
        QFile::remove(path(QStringLiteral("report")));
        probe.start(command.first(), command.mid(1));
        ASSERT_TRUE(probe.waitForStarted(kConditionLimitMsecs));
    }

    ProbeRun finish(QProcess& probe) const
    {
        ProbeRun run;
        run.ended = probe.waitForFinished(kRunLimitMsecs);
        if (!run.ended) {
            probe.kill();
            probe.waitForFinished(kConditionLimitMsecs);
        }
        run.exitedNormally = probe.exitStatus() == QProcess::NormalExit;
        run.status = probe.exitCode();
        run.out = readFile(path(QStringLiteral("out")));
        run.err = QString::fromUtf8(readFile(path(QStringLiteral("err"))));
        for (const QByteArray& line : readFile(path(QStringLiteral("report"))).split('\n')) {
            if (line.startsWith("VmHWM "))
                run.peakKb = line.mid(6).toLongLong();
            else if (line.startsWith("minflt "))
                run.minorFaults = line.mid(7).toLongLong();
        }
        return run;
    }

    ProbeRun runProbe(const QStringList& command) const
    {
        QProcess probe;
        start(probe, command);
        return finish(probe);
    }

    // A gzip tar of the folder made by fill, by the real tar.
    QString makeArchive(const QString& name, const std::function<void(const QString&)>& fill) const
    {
        const QString source = path(name + QLatin1String(".src"));
        EXPECT_TRUE(QDir().mkpath(source));
        fill(source);
        const QString archive = path(name + QLatin1String(".tgz"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("tar"), { QStringLiteral("-czf"), archive, QStringLiteral("-C"), source, QStringLiteral(".") }), 0);
        return archive;
    }

    static void writeExecutable(const QString& file, const QByteArray& text)
    {
        QFile script(file);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(text);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static void writeScript(const QString& file, const QByteArray& body) { writeExecutable(file, "#!/bin/sh\n" + body); }

    QString standInDir() const { return path(QStringLiteral("bin")); }

    // Puts a shell script in front of the real program of that name on the
    // probe's PATH, for the probe's next runs.
    void standIn(const QString& program, const QByteArray& body)
    {
        ASSERT_TRUE(QDir().mkpath(standInDir()));
        writeScript(standInDir() + QLatin1Char('/') + program, body);
        m_standIns = true;
    }

    void dropStandIns()
    {
        ASSERT_TRUE(QDir(standInDir()).removeRecursively());
        m_standIns = false;
    }

    // A file written by a background shell command appears whole.
    static QByteArray writeWhole(const QString& file, const QByteArray& what)
    {
        return "echo " + what + " > '" + file.toUtf8() + ".tmp' && mv '" + file.toUtf8() + ".tmp' '" + file.toUtf8() + "'";
    }

    // bytes, altered from the tar archive at tarFile, written back there and
    // gzipped; the gzipped file's path.
    static QString gzipped(const QString& tarFile, const QByteArray& bytes)
    {
        QFile patched(tarFile);
        EXPECT_TRUE(patched.open(QIODevice::WriteOnly | QIODevice::Truncate));
        patched.write(bytes);
        patched.close();
        EXPECT_EQ(QProcess::execute(QStringLiteral("gzip"), { QStringLiteral("-f"), tarFile }), 0);
        return tarFile + QLatin1String(".gz");
    }

    // A pax archive with install.sh and a sparse member "./f": 1 MiB of
    // hole, then 2 MiB of data, whose declared size is altered to 1 byte, so
    // that "tar -tv" lists it as 1 byte while its map makes tar write the
    // 2 MiB.
    QString lyingSparseArchive(const QByteArray& scriptBody) const
    {
        const QString source = path(QStringLiteral("sparse.src"));
        EXPECT_TRUE(QDir().mkpath(source));
        writeScript(source + QLatin1String("/install.sh"), scriptBody);
        QFile file(source + QLatin1String("/f"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.seek(1024 * 1024));
        file.write(QByteArray(2 * 1024 * 1024, 'x'));
        file.close();
        const QString tarFile = path(QStringLiteral("sparse.tar"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("tar"), { QStringLiteral("--sparse"), QStringLiteral("--format=pax"), QStringLiteral("-cf"), tarFile,
                                                            QStringLiteral("-C"), source, QStringLiteral(".") }),
                  0);
        QByteArray bytes = readFile(tarFile);
        const QByteArray declared = "GNU.sparse.realsize=" + QByteArray::number(3 * 1024 * 1024) + '\n';
        EXPECT_TRUE(bytes.contains(declared)) << "tar made no sparse member";
        // The same length keeps every record's length right.
        bytes.replace(declared, "GNU.sparse.realsize=0000001\n");
        return gzipped(tarFile, bytes);
    }

    // A ustar archive whose one member's data is a whole archive holding
    // install.sh, with the member's checksum in GNU's base-256 form: tar
    // reads a checksum as octal only, so it skips that header and unpacks
    // the hidden archive, which a walk taking base-256 there never sees.
    QString base256ChecksumArchive(const QByteArray& scriptBody) const
    {
        const QString hidden = makeArchive(QStringLiteral("hidden"), [&scriptBody](const QString& dir) {
            writeScript(dir + QLatin1String("/install.sh"), scriptBody);
        });
        const QString outer = path(QStringLiteral("outer.src"));
        EXPECT_TRUE(QDir().mkpath(outer));
        EXPECT_EQ(QProcess::execute(QStringLiteral("gzip"), { QStringLiteral("-d"), hidden }), 0);
        EXPECT_TRUE(QFile::rename(path(QStringLiteral("hidden.tar")), outer + QLatin1String("/a")));
        const QString tarFile = path(QStringLiteral("outer.tar"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("tar"), { QStringLiteral("--format=ustar"), QStringLiteral("-cf"), tarFile,
                                                            QStringLiteral("-C"), outer, QStringLiteral("a") }),
                  0);
        QByteArray bytes = readFile(tarFile);
        EXPECT_GE(bytes.size(), 512);
        bytes.replace(148, 8, QByteArray(8, ' '));
        quint32 sum = 0;
        for (int i = 0; i < 512; ++i)
            sum += static_cast<unsigned char>(bytes.at(i));
        const char checksum[8] = { char(0x80), 0, 0, 0, char(sum >> 24), char(sum >> 16), char(sum >> 8), char(sum) };
        bytes.replace(148, 8, QByteArray(checksum, 8));
        return gzipped(tarFile, bytes);
    }

    QString scriptArchive(const QString& name, const QByteArray& body) const
    {
        return makeArchive(name, [&body](const QString& dir) { writeScript(dir + QLatin1String("/install.sh"), body); });
    }

    // The run stayed within its memory and left nothing in the download base.
    void expectBounded(const ProbeRun& run) const
    {
        EXPECT_TRUE(run.ended) << "the client did not end on its own";
        EXPECT_GT(run.peakKb, 0) << "no report: the client did not reach its end";
        EXPECT_LT(run.peakKb, kPeakLimitKb);
        EXPECT_TRUE(QDir(downloadBase()).isEmpty()) << "the download folder outlived the run";
    }

    QTemporaryDir m_work;
    bool m_standIns = false;
};

// Whether text holds a character that could forge or hide a line of a log
// or move a terminal, other than the newlines that end its lines.
bool holdsRawControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\n')) || c.unicode() == 0x7f || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph;
    });
}

QByteArray lastLine(const QByteArray& text)
{
    return text.trimmed().split('\n').last();
}

TEST_F(UpdateClientBoundsTest, MalformedFramesAreLoggedByPrefixAndCountedNotDumped)
{
    const int frames = 8;
    const qint64 frameBytes = 16 * 1024 * 1024;
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("malformed"), QStringLiteral("--count"),
                                 QString::number(frames), QStringLiteral("--frame-bytes"), QString::number(frameBytes) });
    const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("latest")));
    expectBounded(run);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(lastLine(run.out), QByteArray("3.0.0.1"));
    // The output goes whole into the configurator's memory and its log.
    EXPECT_LT(run.out.size(), 64 * 1024);
    EXPECT_EQ(run.out.count("Failed to get packet of type 6 from bytearray 067ffffff0abab"), 3);
    EXPECT_EQ(run.out.count(QByteArray::number(frameBytes) + " bytes)"), 3);
    EXPECT_TRUE(run.out.contains("Dropped " + QByteArray::number(frames) + " malformed frames in all"));
}

TEST_F(UpdateClientBoundsTest, WhatTheServerSendsWhileTheScriptRunsIsLeftUnread)
{
    const QString floodDone = path(QStringLiteral("flood-done"));
    // The script lasts until the server has given up flooding.
    const QString archive = scriptArchive(
        QStringLiteral("waits"), "i=0\nwhile [ ! -s '" + floodDone.toUtf8() + "' ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n"
                                 "touch '" + marker().toUtf8() + "'\n");
    const qint64 flood = 400LL * 1024 * 1024;
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive,
                                 QStringLiteral("--flood-bytes"), QString::number(flood), QStringLiteral("--flood-done"), floodDone });
    const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install")));
    expectBounded(run);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(marker()));
    EXPECT_LT(readFile(floodDone).trimmed().toLongLong(), flood) << "the client read the whole flood";
}

TEST_F(UpdateClientBoundsTest, ATricklingServerIsEndedByTheWholeAnswersDeadline)
{
    struct Case {
        const char* mode;
        const char* serverMode;
        const char* deadlineOption;
    };
    const Case cases[] = {
        { "latest", "trickle", "--query-deadline" },
        { "list", "trickle", "--query-deadline" },
        { "install", "trickle-pieces", "--download-deadline" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const HostileServer server({ QStringLiteral("--mode"), QLatin1String(c.serverMode), QStringLiteral("--pace"), QStringLiteral("0.05") });
        // Silence alone never ends it: a byte comes every 50 ms.
        const ProbeRun run = runProbe(probeCommand(server, QLatin1String(c.mode),
                                                   { QStringLiteral("--silence"), QStringLiteral("60000"), QLatin1String(c.deadlineOption),
                                                     QStringLiteral("1500") }));
        expectBounded(run);
        EXPECT_EQ(run.status, 255);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("Сервер обновлений не передал ответ целиком за 1.5 с"))) << run.err.toStdString();
    }
}

TEST_F(UpdateClientBoundsTest, ASignalEndsTheScriptsGroupAndRemovesTheFolder)
{
    struct Case {
        const char* name;
        int signalNumber;
        QByteArray trap; // what the script does about SIGTERM
    };
    const Case cases[] = {
        { "SIGTERM", SIGTERM, "" },
        { "SIGINT", SIGINT, "" },
        { "SIGHUP", SIGHUP, "" },
        { "SIGTERM to a script that ignores it", SIGTERM, "trap '' TERM\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pids = path(QStringLiteral("pids"));
        QFile::remove(pids);
        // A script that would run for ever, with a child of its own.
        const QString archive = scriptArchive(QStringLiteral("hangs"), c.trap + "sleep 100000 &\necho $$ $! > '" + pids.toUtf8()
                                                                            + ".tmp'\nmv '" + pids.toUtf8() + ".tmp' '" + pids.toUtf8() + "'\nwait\n");
        const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive });
        QProcess probe;
        start(probe, probeCommand(server, QStringLiteral("install")));
        ASSERT_TRUE(waitFor([&pids] { return QFile::exists(pids); })) << "the script never started";
        const QList<QByteArray> scriptPids = readFile(pids).trimmed().split(' ');
        ASSERT_EQ(scriptPids.size(), 2);

        ::kill(pid_t(probe.processId()), c.signalNumber);
        const ProbeRun run = finish(probe);
        for (const QByteArray& pid : scriptPids) {
            EXPECT_TRUE(waitFor([&pid] { return !alive(pid.toLongLong()); })) << "process " << pid.constData() << " outlived the client";
            ::kill(pid_t(pid.toLongLong()), SIGKILL);
        }
        EXPECT_TRUE(run.exitedNormally) << "the client died of the signal instead of ending";
        EXPECT_EQ(run.status, 255);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Получен сигнал %1, работа прервана").arg(c.signalNumber))) << run.err.toStdString();
        expectBounded(run);
    }
}

TEST_F(UpdateClientBoundsTest, ArchivesAreRefusedBeyondTheirBoundsAndScriptsThatAreNoPlainFile)
{
    const QByteArray writesMarker = "touch '" + marker().toUtf8() + "'\n";
    const QString bomb = makeArchive(QStringLiteral("bomb"), [&writesMarker](const QString& dir) {
        writeScript(dir + QLatin1String("/install.sh"), writesMarker);
        // 64 MiB of zeros: a few dozen kilobytes once compressed.
        QFile zeros(dir + QLatin1String("/zeros"));
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zeros.resize(64 * 1024 * 1024));
    });
    const QString outside = path(QStringLiteral("outside.sh"));
    writeScript(outside, writesMarker);
    const QString linked = makeArchive(QStringLiteral("linked"), [&outside](const QString& dir) {
        ASSERT_TRUE(QFile::link(outside, dir + QLatin1String("/install.sh")));
    });
    const QString plain = scriptArchive(QStringLiteral("plain"), writesMarker);
    const QString sparse = lyingSparseArchive(writesMarker);
    const QString fifo = makeArchive(QStringLiteral("fifo"), [](const QString& dir) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QLatin1String("/install.sh")).constData(), 0700), 0);
    });

    struct Case {
        const char* name;
        QString archive;
        QStringList options;
        QString err;
    };
    const Case cases[] = {
        { "a gzip bomb", bomb, { QStringLiteral("--max-unpacked"), QString::number(8 * 1024 * 1024) },
          QStringLiteral("Архив обновления распаковывается больше чем в допустимые 8388608 байт") },
        { "an archive above the cap", plain, { QStringLiteral("--max-archive"), QStringLiteral("100") },
          QStringLiteral("Архив обновления больше допустимых 100 байт") },
        { "install.sh linked to a script outside", linked, {},
          QStringLiteral("Ошибка установки: '") },
        // tar's own listing shows 1 byte; unpacked it is 2 MiB.
        { "a sparse member that lists small", sparse, { QStringLiteral("--max-unpacked"), QString::number(1024 * 1024) },
          QStringLiteral("Архив обновления содержит './f' недопустимого вида") },
        // Opening it for the check would wait for a writer for ever.
        { "install.sh a FIFO", fifo, {}, QStringLiteral("Архив обновления содержит './install.sh' недопустимого вида") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), c.archive });
        const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install"), c.options));
        expectBounded(run);
        EXPECT_EQ(run.status, 255);
        EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(marker())) << "the script ran";
    }
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(UpdateClientBoundsTest, AnArchiveTarReadsOtherwiseThanTheWalkIsRefusedBeforeTarRuns)
{
    const QString archive = base256ChecksumArchive("touch '" + marker().toUtf8() + "'\n");
    const QString reached = path(QStringLiteral("tar-ran"));
    standIn(QStringLiteral("tar"), "touch '" + reached.toUtf8() + "'\nexec /usr/bin/tar \"$@\"\n");
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive });
    const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install")));
    expectBounded(run);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err.toStdString(), "Ошибка распаковки: список файлов архива не читается\n");
    EXPECT_FALSE(QFile::exists(reached)) << "tar ran";
    EXPECT_FALSE(QFile::exists(marker())) << "the script ran";
}

TEST_F(UpdateClientBoundsTest, OnlyTheTailOfTheScriptsOutputIsKept)
{
    // 300 MB on standard output, then the reason at the very end.
    const QString archive = scriptArchive(QStringLiteral("chatty"),
                                          "head -c 300000000 /dev/zero | tr '\\000' 'x'\necho 'the last words' >&2\nexit 3\n");
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive });
    const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install")));
    expectBounded(run);
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Ошибка установки: xxx"))) << run.err.left(200).toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("the last words")));
    EXPECT_LT(run.err.size(), 256 * 1024);
}

TEST_F(UpdateClientBoundsTest, ANulInTheScriptsOutputKeepsTheRestOfItInTheFailureText)
{
    const QString archive = scriptArchive(QStringLiteral("nul"),
                                          "printf 'first\\000second\\nthe later line\\n'\necho 'the reason' >&2\nexit 3\n");
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive });
    const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install")));
    expectBounded(run);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err.toStdString(), "Ошибка установки: first\\x00second\\nthe later line\\nthe reason\n");
}

// The walk sees one file "cover" where tar, reading a pax record with two
// blanks after its length, would find a FIFO, a device, a setuid-root file
// and a folder in its data. tar is handed only the client's own stream.
TEST_F(UpdateClientBoundsTest, MembersHiddenFromTheWalkNeverReachTheDisk)
{
    using namespace tarbytes;
    const QByteArray hidden = header("hidden-fifo", '6', 0)
        + rawHeader("hidden-null", '3', 0, { { 329, octal(1, 8) }, { 337, octal(3, 8) } })
        + rawHeader("hidden-suid", '0', 4, { { 100, octal(04755, 8) } }) + data(4) + header("hidden-dir/", '5', 0);
    const QByteArray body = " size=0\n";
    const QByteArray twoBlanks = QByteArray::number(body.size() + 3) + ' ' + body;
    // The script lists what tar put in the folder before it runs.
    const QByteArray script = "#!/bin/sh\nfind . -printf '%y %m %p\\n' | sort > '" + marker().toUtf8() + "'\n";
    const QByteArray stream = rawHeader("install.sh", '0', script.size(), { { 100, octal(0755, 8) } }) + script + padding(script.size())
        + paxHeader(twoBlanks) + header("cover", '0', hidden.size()) + hidden + kEnd;
    const QString archive = gzipped(path(QStringLiteral("two-blanks.tar")), stream);
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive });
    const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install")));
    expectBounded(run);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(marker()).toStdString(), "d 700 .\nf 644 ./cover\nf 755 ./install.sh\n");
}

TEST_F(UpdateClientBoundsTest, TheServersErrorTextIsLoggedEscapedAndBounded)
{
    struct Case {
        const char* name;
        QString text;
        int repeat;
        QString shown;
    };
    const Case cases[] = {
        { "a newline, a forged record and terminal codes",
          QStringLiteral("нет версии\n<3>qzdrovakupdater: [ERROR]: forged\x1b[2J\r\x07\u2028end"), 1,
          QStringLiteral("нет версии\\n<3>qzdrovakupdater: [ERROR]: forged\\x1b[2J\\r\\x07\\u2028end") },
        { "a megabyte of text", QStringLiteral("A"), 1024 * 1024,
          QString(4096, QLatin1Char('A')) + QStringLiteral("…[конец обрезан, всего символов: 1048576]") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("error"), QStringLiteral("--error-hex"),
                                     QString::fromLatin1(c.text.toUtf8().toHex()), QStringLiteral("--error-repeat"), QString::number(c.repeat) });
        const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("latest")));
        expectBounded(run);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.err.toStdString(), QStringLiteral("Получена ошибка от сервера '%1'\n").arg(c.shown).toStdString());
        const QString out = QString::fromUtf8(run.out);
        EXPECT_TRUE(out.contains(QStringLiteral("\nПолучена ошибка от сервера '%1'. Разъединение.\n").arg(c.shown))) << run.out.toStdString();
        EXPECT_FALSE(holdsRawControl(out)) << run.out.toStdString();
        EXPECT_LT(run.out.size(), 64 * 1024);
    }
}

TEST_F(UpdateClientBoundsTest, ACutArchiveIsReportedInTheDecompressorsOwnWordsOnly)
{
    // Lines that would pass for the client's own records, with terminal
    // codes, between bytes that do not compress: what gzip gives before the
    // cut is the archive itself.
    const QString whole = makeArchive(QStringLiteral("forging"), [](const QString& dir) {
        writeScript(dir + QLatin1String("/install.sh"), "exit 0\n");
        QByteArray content;
        for (int i = 0; i < 2000; ++i) {
            QByteArray noise(100, '\0');
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
            content += noise + "\n[ERROR]: forged\x1b[2J\x07\r";
        }
        QFile file(dir + QLatin1String("/forged"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    });
    const QByteArray bytes = readFile(whole);
    const QString cut = path(QStringLiteral("cut.tgz"));
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.left(bytes.size() * 3 / 5));
    file.close();

    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), cut });
    const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install")));
    expectBounded(run);
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Ошибка распаковки: gzip: "))) << run.err.left(300).toStdString();
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("update.tgz: unexpected end of file\n"))) << run.err.left(300).toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("forged"))) << run.err.left(300).toStdString();
    EXPECT_FALSE(holdsRawControl(run.err));
    EXPECT_FALSE(run.out.contains("forged"));
    EXPECT_FALSE(holdsRawControl(QString::fromUtf8(run.out)));
}

TEST_F(UpdateClientBoundsTest, AConnectionNeverAnsweredIsNamedATimeOut)
{
    const ProbeRun run = runProbe(unansweredProbeCommand(QStringLiteral("latest"), { QStringLiteral("--connect-wait"), QStringLiteral("1000") }));
    expectBounded(run);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err.toStdString(),
              "Не удалось подключиться к серверу обновлений 192.0.2.1:13131. Превышено время ожидания подключения (1 с)\n");
}

TEST_F(UpdateClientBoundsTest, AServerClosingEarlyEndsAQueryWithNothingAndFailsAnInstallation)
{
    struct Case {
        const char* mode;
        int status;
        QString err;
    };
    const Case cases[] = {
        { "latest", 0, QString() },
        { "list", 0, QString() },
        { "install", 255, QStringLiteral("Соединение с сервером разорвано до получения результата\n") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("close") });
        const ProbeRun run = runProbe(probeCommand(server, QLatin1String(c.mode)));
        expectBounded(run);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        // No result line: the configurator finds no version in it.
        EXPECT_EQ(lastLine(run.out), QByteArray("Соединение с сервером разорвано до получения результата"));
    }
}

TEST_F(UpdateClientBoundsTest, WhatTheUnpackingWritesIsBoundAndTheScriptNeverWaitedFor)
{
    // tar stands in here for one that reads an archive otherwise than the
    // listing did.
    const QString reached = path(QStringLiteral("reached"));
    struct Case {
        const char* name;
        QByteArray unpacking; // the stand-in tar's body; "$4" is the unpack folder
        QString err;
    };
    const Case cases[] = {
        { "a file growing past the allowance",
          "head -c 2097152 /dev/zero > \"$4/big\"\nstat -c %s \"$4/big\" > '" + reached.toUtf8() + "'\nexit 2\n",
          QStringLiteral("Ошибка распаковки: ") },
        { "install.sh a FIFO after the unpacking", "mkfifo \"$4/install.sh\"\n", QStringLiteral("Ошибка установки: '") },
    };
    const QString archive = scriptArchive(QStringLiteral("plain"), "touch '" + marker().toUtf8() + "'\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standIn(QStringLiteral("tar"), c.unpacking);
        const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive });
        const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install"),
                                                   { QStringLiteral("--max-unpacked"), QString::number(1024 * 1024) }));
        expectBounded(run);
        EXPECT_EQ(run.status, 255);
        EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(marker())) << "the script ran";
    }
    EXPECT_LE(readFile(reached).trimmed().toLongLong(), 1024 * 1024) << "a file grew past the allowance";
    EXPECT_GT(readFile(reached).trimmed().toLongLong(), 0);
}

TEST_F(UpdateClientBoundsTest, ASignalEndsEveryStepBeforeTheScriptAndRemovesTheFolder)
{
    const QString holder = path(QStringLiteral("holder"));
    // Holds the step, in the place of the named program, until ended.
    const QByteArray holds = writeWhole(holder, "$$") + "\nexec sleep 100000\n";
    const QString archive = scriptArchive(QStringLiteral("plain"), "touch '" + marker().toUtf8() + "'\n");
    const QStringList serves = { QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive };
    struct Case {
        const char* name;
        QStringList server;  // none: an address that never answers
        const char* program; // held in its step; none: the conversation is
    };
    const Case cases[] = {
        { "the connection", {}, nullptr },
        { "the download", { QStringLiteral("--mode"), QStringLiteral("trickle-pieces"), QStringLiteral("--pace"), QStringLiteral("0.05") }, nullptr },
        { "the listing", serves, "gzip" },
        { "the unpacking", serves, "tar" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(holder);
        if (c.program)
            standIn(QLatin1String(c.program), holds);
        std::unique_ptr<HostileServer> server;
        if (!c.server.isEmpty())
            server = std::make_unique<HostileServer>(c.server);
        QProcess probe;
        start(probe, server ? probeCommand(*server, QStringLiteral("install")) : unansweredProbeCommand(QStringLiteral("install")));
        const qint64 pid = probe.processId();
        if (c.program)
            ASSERT_TRUE(waitFor([&holder] { return QFile::exists(holder); })) << "the step was never reached";
        else if (!server)
            ASSERT_TRUE(waitFor([pid] { return connectionPending(pid); }))
                << "the client never waited for its connection: " << readFile(path(QStringLiteral("err"))).toStdString();
        else
            ASSERT_TRUE(waitFor([this] { return !QDir(downloadBase()).isEmpty(); })) << "the download never began";

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(pid_t(pid), SIGTERM);
        const ProbeRun run = finish(probe);
        if (!server) {
            // Not a speed target: a client that heeds the signal only when
            // its own wait for the connection runs out has not ended on it.
            EXPECT_LT(sinceSignal.elapsed(), kClientConnectWaitMsecs) << "the client went on waiting for its connection";
        }
        EXPECT_TRUE(run.exitedNormally) << "the client died of the signal instead of ending";
        EXPECT_EQ(run.status, 255);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Получен сигнал %1, работа прервана").arg(SIGTERM))) << run.err.toStdString();
        expectBounded(run);
        if (c.program) {
            const qint64 held = readFile(holder).trimmed().toLongLong();
            EXPECT_TRUE(waitFor([held] { return !alive(held); })) << "the held step outlived the client";
            ::kill(pid_t(held), SIGKILL);
            dropStandIns();
        }
    }
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(UpdateClientBoundsTest, ADaemonTheScriptDetachedEndsWithTheClient)
{
    const QString daemon = path(QStringLiteral("daemon"));
    // A session of its own: out of the script's process group and session.
    const QString archive = scriptArchive(QStringLiteral("daemon"),
                                          "setsid sh -c \"" + writeWhole(daemon, "\\$\\$") + "; exec sleep 100000\" &\nwait\n");
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive });
    QProcess probe;
    start(probe, probeCommand(server, QStringLiteral("install")));
    ASSERT_TRUE(waitFor([&daemon] { return QFile::exists(daemon); })) << "the daemon never started";
    const qint64 pid = readFile(daemon).trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    // Its session is its own, so ending the script's group cannot reach it.
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    ASSERT_GT(fields.size(), 3);
    EXPECT_EQ(fields.at(3).toLongLong(), pid);

    ::kill(pid_t(probe.processId()), SIGTERM);
    const ProbeRun run = finish(probe);
    EXPECT_TRUE(waitFor([pid] { return !alive(pid); })) << "the daemon outlived the client";
    ::kill(pid_t(pid), SIGKILL);
    EXPECT_EQ(run.status, 255);
    expectBounded(run);
}

TEST_F(UpdateClientBoundsTest, AScriptWithoutAnInterpreterLineIsRunByTheShell)
{
    const QString archive = makeArchive(QStringLiteral("bare"), [this](const QString& dir) {
        writeExecutable(dir + QLatin1String("/install.sh"), "read answer\necho \"answer=$answer\" > '" + marker().toUtf8() + "'\n");
    });
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), archive });
    const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install")));
    expectBounded(run);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(marker()), QByteArray("answer=y\n"));
}

TEST_F(UpdateClientBoundsTest, ALargeDownloadCostsFewPageFaults)
{
    // 200 MiB in 64 KiB pieces; the archive is no gzip, so the run ends at
    // the unpacking, after the whole download.
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("zeros"), QStringLiteral("--zero-bytes"),
                                 QString::number(200 * 1024 * 1024) });
    const ProbeRun run = runProbe(probeCommand(server, QStringLiteral("install")));
    expectBounded(run);
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Ошибка распаковки"))) << run.err.toStdString();
    EXPECT_GT(run.minorFaults, 0);
    EXPECT_LT(run.minorFaults, DV_PAGE_FAULT_LIMIT) << "buffers are made afresh instead of reused";
}

// A download base on a tiny file system of our own, in a mount namespace of
// the probe's own: the host's mounts are never touched.
class UpdateClientFullDiskTest : public UpdateClientBoundsTest
{
protected:
    // size and, when given, the number of files (inodes) the disk holds.
    QStringList onTinyDisk(const QString& size, const QStringList& command, int files = 0) const
    {
        const QString options = QStringLiteral("size=%1").arg(size) + (files > 0 ? QStringLiteral(",nr_inodes=%1").arg(files) : QString());
        return QStringList{ QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                            QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount -t tmpfs -o %1 dvtiny \"$0\" && exec \"$@\"").arg(options), downloadBase() }
            + command;
    }
};

TEST_F(UpdateClientFullDiskTest, AFullDiskIsNamedAndAnArchiveWithoutRoomRefused)
{
    if (geteuid() != 0 || QProcess::execute(QStringLiteral("unshare"), { QStringLiteral("-m"), QStringLiteral("true") }) != 0)
        GTEST_SKIP() << "needs root for a mount namespace of its own";

    const HostileServer flood({ QStringLiteral("--mode"), QStringLiteral("zeros"), QStringLiteral("--zero-bytes"),
                                QString::number(4 * 1024 * 1024) });
    const ProbeRun full = runProbe(onTinyDisk(QStringLiteral("1m"), probeCommand(flood, QStringLiteral("install"))));
    expectBounded(full);
    EXPECT_EQ(full.status, 255);
    EXPECT_TRUE(full.err.startsWith(QStringLiteral("Ошибка записи в файл '%1/qzDrovakDistrib.").arg(downloadBase()))) << full.err.toStdString();
    EXPECT_TRUE(full.err.contains(QStringLiteral("/update.tgz'. No space left on device."))) << full.err.toStdString();

    const QString roomy = makeArchive(QStringLiteral("roomy"), [this](const QString& dir) {
        writeScript(dir + QLatin1String("/install.sh"), "touch '" + marker().toUtf8() + "'\n");
        QFile zeros(dir + QLatin1String("/zeros"));
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zeros.resize(8 * 1024 * 1024));
    });
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), roomy });
    const ProbeRun refused = runProbe(onTinyDisk(QStringLiteral("4m"), probeCommand(server, QStringLiteral("install"))));
    expectBounded(refused);
    EXPECT_EQ(refused.status, 255);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("Недостаточно места для распаковки"))) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(marker()));
}

// Bytes are not all a disk runs out of: an archive of many empty files on a
// disk with room for their bytes but not for as many files is refused
// before anything is unpacked, not left half unpacked by tar.
TEST_F(UpdateClientFullDiskTest, AnArchiveOfMoreFilesThanTheDiskHoldsIsRefused)
{
    if (geteuid() != 0 || QProcess::execute(QStringLiteral("unshare"), { QStringLiteral("-m"), QStringLiteral("true") }) != 0)
        GTEST_SKIP() << "needs root for a mount namespace of its own";

    const QString many = makeArchive(QStringLiteral("many"), [this](const QString& dir) {
        writeScript(dir + QLatin1String("/install.sh"), "touch '" + marker().toUtf8() + "'\n");
        for (int i = 0; i < 1500; ++i) {
            QFile empty(dir + QStringLiteral("/f%1").arg(i));
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
    });
    const HostileServer server({ QStringLiteral("--mode"), QStringLiteral("archive"), QStringLiteral("--archive"), many });
    const ProbeRun refused = runProbe(onTinyDisk(QStringLiteral("256m"), probeCommand(server, QStringLiteral("install")), 1000));
    expectBounded(refused);
    EXPECT_EQ(refused.status, 255);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("Недостаточно места для распаковки в '%1/qzDrovakDistrib.").arg(downloadBase())))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral(" файлов, свободно "))) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(marker()));
}

} // namespace
