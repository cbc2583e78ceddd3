// The update client's conversation as its own process, with the settings the
// installed program takes from the system given on the command line instead,
// so that tests can measure it (peak memory, page faults), signal it and run
// it in a namespace of its own. Writes "VmHWM <kB>" and "minflt <n>" to the
// --report file at its end and exits with the client's status.
#include "os_version.h"
#include "update_client.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <sys/resource.h>

namespace {

// Picks the peak resident size out of the kernel's status text. The result is empty when the file
// cannot be opened or has no such line, and the report then holds the fault count alone.
QByteArray peakResidentLine()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Cutting six characters removes "VmHWM:", simplified() folds the padding, and the first
        // word is the number without its unit: "VmHWM:   5120 kB" becomes "VmHWM 5120".
        if (line.startsWith("VmHWM:"))
            return "VmHWM " + line.mid(6).simplified().split(' ').value(0) + '\n';
    }
    return QByteArray();
}

// A report that cannot be opened is skipped silently and does not change the exit status. The
// usage structure starts zeroed, so a failed getrusage would be written as 0 faults.
void writeReport(const QString& path)
{
    struct rusage usage {};
    // RUSAGE_SELF covers all threads of this process but not its child processes.
    getrusage(RUSAGE_SELF, &usage);
    QFile report(path);
    if (report.open(QIODevice::WriteOnly))
        report.write(peakResidentLine() + "minflt " + QByteArray::number(qlonglong(usage.ru_minflt)) + '\n');
}

} // namespace

// Turns the options into ClientSettings, runs one client operation, then writes the report if one
// was asked for.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("host:port"));
    const QCommandLineOption mode(QStringLiteral("mode"), QString(), QStringLiteral("latest|list|install"));
    const QCommandLineOption version(QStringLiteral("version"), QString(), QStringLiteral("version"), QStringLiteral("2.0.2.0"));
    const QCommandLineOption base(QStringLiteral("download-base"), QString(), QStringLiteral("dir"));
    const QCommandLineOption report(QStringLiteral("report"), QString(), QStringLiteral("file"));
    const QCommandLineOption connectWait(QStringLiteral("connect-wait"), QString(), QStringLiteral("ms"));
    const QCommandLineOption silence(QStringLiteral("silence"), QString(), QStringLiteral("ms"));
    const QCommandLineOption queryDeadline(QStringLiteral("query-deadline"), QString(), QStringLiteral("ms"));
    const QCommandLineOption downloadDeadline(QStringLiteral("download-deadline"), QString(), QStringLiteral("ms"));
    const QCommandLineOption maxArchive(QStringLiteral("max-archive"), QString(), QStringLiteral("bytes"));
    const QCommandLineOption maxUnpacked(QStringLiteral("max-unpacked"), QString(), QStringLiteral("bytes"));
    parser.addOptions({ server, mode, version, base, report, connectWait, silence, queryDeadline, downloadDeadline, maxArchive, maxUnpacked });
    // An unknown option ends the process inside this call, before any client exists and without a
    // report.
    parser.process(app);

    ClientSettings settings;
    settings.server = parser.value(server);
    // The OS is fixed, so what the client asks for does not depend on the machine that runs the
    // test.
    settings.os = OsVersion::Astra16;
    // From here on, only options that were given replace a value; the others keep the defaults of
    // ClientSettings.
    if (parser.isSet(base))
        settings.downloadBase = parser.value(base);
    if (parser.isSet(connectWait))
        settings.connectMsecs = parser.value(connectWait).toInt();
    if (parser.isSet(silence))
        settings.silenceMsecs = parser.value(silence).toInt();
    if (parser.isSet(queryDeadline))
        settings.queryDeadlineMsecs = parser.value(queryDeadline).toInt();
    if (parser.isSet(downloadDeadline))
        settings.downloadDeadlineMsecs = parser.value(downloadDeadline).toInt();
    if (parser.isSet(maxArchive))
        settings.maxArchiveBytes = parser.value(maxArchive).toLongLong();
    if (parser.isSet(maxUnpacked))
        settings.unpackLimits.maxBytes = parser.value(maxUnpacked).toLongLong();

    int status = Client::kFailure;
    {
        // The client lives in its own block, so it is destroyed before the report is taken and the
        // figures include its teardown.
        Client client(settings);
        // Any mode other than latest or list, a missing one included, installs; without --version
        // that means 2.0.2.0.
        if (parser.value(mode) == QLatin1String("latest"))
            status = client.getLastVersion();
        else if (parser.value(mode) == QLatin1String("list"))
            status = client.list();
        else
            status = client.install(parser.value(version));
    }
    if (parser.isSet(report))
        writeReport(parser.value(report));
    return status;
}
