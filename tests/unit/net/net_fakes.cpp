#include "net_fakes.h"

#include "dvexception.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include <csignal>

namespace {

const char* const kTools[] = { "realm", "adcli", "ipa", "ipa-certupdate", "sss_cache", "dig", "nslookup",
                               "dpkg", "rpm", "apt-get", "yum", "fly-term", "mate-terminal" };

// One text serves all tools because it takes its name from $0, so a copy under a new name acts as
// a new tool. Standard input is read to its end before anything is answered. The tool's script is
// sourced, so an exit or exec in it skips the .out, .err and .rc files.
const char kRecorder[] = R"SH(#!/bin/bash
name=${0##*/}
dir=/tmp/dvfake
{ printf '%s' "$name"; for a in "$@"; do printf ' [%s]' "$a"; done; echo; } >> "$dir/calls.log"
cat >> "$dir/$name.stdin"
if [[ -f $dir/$name.script ]]; then
    source "$dir/$name.script"
fi
[[ -f $dir/$name.out ]] && cat "$dir/$name.out"
[[ -f $dir/$name.err ]] && cat "$dir/$name.err" >&2
exit "$(cat "$dir/$name.rc" 2>/dev/null || echo 0)"
)SH";

// The package query tools answer from the installed list.
const char kDpkgScript[] = R"(if grep -qxF -- "$2" "$dir/installed"; then echo "ii  $2  1.0  all  test package"; exit 0; fi
echo "dpkg-query: no packages found matching $2" >&2; exit 1
)";
// Unlike dpkg, rpm exits with 0 for an unknown package too, so only its output tells the
// difference. The -x and -F options match whole lines literally: "lib" does not find "libfoo".
const char kRpmScript[] = R"(grep -qxF -- "$2" "$dir/installed" && echo "$2-1.0-1.x86_64"; exit 0
)";
// Terminals run their command; the installers also note who may read the
// file their errors go to.
const char kFlyTermScript[] = R"(shift; exec "$@" < /dev/null
)";
// The command arrives as one string in $2 and needs eval to be split, whereas fly-term receives
// separate arguments after its first one.
const char kMateTerminalScript[] = R"(eval "exec $2" < /dev/null
)";
// This script has no exit, so the recorder goes on to the .out, .err and .rc settings after it.
const char kInstallerScript[] = R"(stat -c '%a %U' /tmp/dvInstallPacketsError* >> "$dir/result-file.mode" 2>&1
)";

QString fileOf(const QString& tool, const char* suffix)
{
    return FakeTools::dir() + QLatin1Char('/') + tool + QLatin1String(suffix);
}

} // namespace

QString FakeTools::dir()
{
    return QStringLiteral("/tmp/dvfake");
}

QString FakeTools::binDir()
{
    return dir() + QStringLiteral("/bin");
}

// The bin directory comes first, since mkpath() also creates its parent and writeFileBytes()
// creates no directories.
void FakeTools::install()
{
    QDir().mkpath(binDir());
    for (const char* tool : kTools) {
        const QString path = binDir() + QLatin1Char('/') + QLatin1String(tool);
        writeFileBytes(path, kRecorder);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }
    const QByteArray path = qgetenv("PATH");
    // The check keeps a second install() from putting the same directory on PATH again.
    if (!path.startsWith(binDir().toLocal8Bit()))
        qputenv("PATH", binDir().toLocal8Bit() + ':' + path);
    reset();
}

void FakeTools::reset()
{
    // Only plain files directly in the directory are listed, so the recorders in bin survive.
    QDir fakeDir(dir());
    const QStringList files = fakeDir.entryList(QDir::Files);
    for (const QString& file : files)
        fakeDir.remove(file);
    for (const char* tool : kTools) {
        const QString path = binDir() + QLatin1Char('/') + QLatin1String(tool);
        // Brings back a listed tool that a test took away with remove(). Files already in bin stay
        // as they are.
        if (!QFile::exists(path)) {
            writeFileBytes(path, kRecorder);
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        }
    }
    setScript(QStringLiteral("dpkg"), kDpkgScript);
    setScript(QStringLiteral("rpm"), kRpmScript);
    setScript(QStringLiteral("fly-term"), kFlyTermScript);
    setScript(QStringLiteral("mate-terminal"), kMateTerminalScript);
    setScript(QStringLiteral("apt-get"), kInstallerScript);
    setScript(QStringLiteral("yum"), kInstallerScript);
    setInstalled({});
}

void FakeTools::setOutput(const QString& tool, const QByteArray& text)
{
    writeFileBytes(fileOf(tool, ".out"), text);
}

void FakeTools::setError(const QString& tool, const QByteArray& text)
{
    writeFileBytes(fileOf(tool, ".err"), text);
}

void FakeTools::setExitCode(const QString& tool, int code)
{
    writeFileBytes(fileOf(tool, ".rc"), QByteArray::number(code));
}

void FakeTools::setScript(const QString& tool, const QByteArray& script)
{
    writeFileBytes(fileOf(tool, ".script"), script);
}

void FakeTools::remove(const QString& tool)
{
    QFile::remove(binDir() + QLatin1Char('/') + tool);
}

void FakeTools::setInstalled(const QStringList& packages)
{
    writeFileBytes(dir() + QStringLiteral("/installed"), packages.join(QLatin1Char('\n')).toUtf8() + '\n');
}

QStringList FakeTools::calls(const QString& tool)
{
    const QStringList lines = QString::fromUtf8(readFileBytes(dir() + QStringLiteral("/calls.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (tool.isEmpty())
        return lines;
    QStringList mine;
    for (const QString& line : lines) {
        // The space after the name matters: without it, "ipa" would also collect the calls of
        // "ipa-certupdate".
        if (line == tool || line.startsWith(tool + QLatin1Char(' ')))
            mine << line;
    }
    return mine;
}

QByteArray FakeTools::input(const QString& tool)
{
    return readFileBytes(fileOf(tool, ".stdin"));
}

// The check is an EXPECT because ASSERT macros need a void function, so the caller gets the output
// even after a failure.
QByteArray shell(const QString& command)
{
    QProcess process;
    process.start(QStringLiteral("bash"), { QStringLiteral("-c"), command });
    process.waitForFinished(120000);
    const QByteArray output = process.readAllStandardOutput();
    EXPECT_TRUE(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << command.toStdString() << "\n" << output.toStdString() << process.readAllStandardError().toStdString();
    return output;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFileBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

// Only DVException is turned into text; other exceptions pass through to the test.
QString dvErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DVException& e) {
        return e.message;
    }
    return QString();
}

// The name "Root CA One" gives /tmp/Root_CA_One.pem. Later calls return the same bytes, so
// certificates and digests can be compared across calls.
QByteArray makeTestCa(const QString& name)
{
    const QString file = "/tmp/" + QString(name).replace(' ', '_');
    if (!QFileInfo::exists(file + ".pem")) {
        shell(QStringLiteral("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout %2.key "
                             "-out %2.pem -subj '/CN=%1' -days 30 -addext basicConstraints=critical,CA:TRUE 2>/dev/null")
                  .arg(name, file));
    }
    return readFileBytes(file + ".pem");
}

void LocalKdc::start(const QString& dir)
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe is closed before the script starts so
    // that the KDC can bind it.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    m_port = probe.serverPort();
    probe.close();
    m_pid = shell(QStringLiteral("%1/local_kdc.sh %2 %3").arg(QStringLiteral(DV_NET_TEST_DIR), dir).arg(m_port)).trimmed().toInt();
}

void LocalKdc::stop()
{
    // The check matters because kill() with 0 would signal the whole process group of the test.
    // Clearing the id makes a second stop() harmless.
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
    m_pid = 0;
}
