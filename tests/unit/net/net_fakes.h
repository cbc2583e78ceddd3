#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Recorder stand-ins for the domain, package and terminal tools, put first
// on PATH (inside the sandbox only). Each call appends one line to the call
// log: the tool's name and each argument in brackets; whatever the tool
// reads on its standard input is kept per tool. A tool prints its ".out"
// text, its ".err" text on standard error, and exits with its ".rc" code
// (0 by default); a tool may get a script of its own instead.
class FakeTools
{
public:
    static QString dir();
    static QString binDir();

    // Writes the stand-ins (and the package tools' and terminals' scripts)
    // and clears every recording and setting.
    static void install();
    static void reset();

    static void setOutput(const QString& tool, const QByteArray& text);
    static void setError(const QString& tool, const QByteArray& text);
    static void setExitCode(const QString& tool, int code);
    // Replaces a stand-in by a script (bash, after the recording lines).
    static void setScript(const QString& tool, const QByteArray& script);
    static void remove(const QString& tool);
    // Packages the fake dpkg and rpm report as installed.
    static void setInstalled(const QStringList& packages);

    // Lines of the call log, optionally only those of one tool.
    static QStringList calls(const QString& tool = QString());
    static QByteArray input(const QString& tool);
};

// A self-signed CA certificate in PEM, made once per name under /tmp.
QByteArray makeTestCa(const QString& name);

// An MIT KDC for EXAMPLE.COM (local_kdc.sh) on a free loopback port.
class LocalKdc
{
public:
    // Fails the current test when the KDC does not start.
    void start(const QString& dir);
    void stop();
    int pid() const { return m_pid; }
    int port() const { return m_port; }

private:
    int m_pid = 0;
    int m_port = 0;
};

// Runs a shell command line; fails the current test when it fails.
QByteArray shell(const QString& command);
QByteArray readFileBytes(const QString& path);
// The message of the DVException the call throws; empty when it throws none.
QString dvErrorOf(const std::function<void()>& call);
void writeFileBytes(const QString& path, const QByteArray& data);

// Failure messages show byte arrays as text.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}
