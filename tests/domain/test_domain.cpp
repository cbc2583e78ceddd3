/*
 * Runs the workstation script and commands on the domain controller for the tests, taking what
 * they need from a state directory named by an environment variable. Workstation calls share one
 * script runner that reports failure on standard error, while controller commands enter the
 * namespaces of the process whose id that directory holds and record a test failure. Nothing is
 * cached here: the passwords and the process id are read anew at each call.
 */
#include "test_domain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <iostream>

namespace {

QString stateDir()
{
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("DV_DOMAIN_STATE"));
}

QString stateFile(const QString& name)
{
    QFile file(stateDir() + QLatin1Char('/') + name);
    // A file that cannot be opened gives a null string without any error; trimming drops a
    // trailing newline.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

bool runWorkstationScript(const QStringList& arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(DV_DOMAIN_DIR "/dv-domain-workstation"), arguments);
    const bool finished = script.waitForFinished(300000);
    // The exit status and code count only once the process has ended, so a failed start or the
    // five-minute limit (300000 ms) is ruled out first.
    const bool ok = finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    if (!ok)
        std::cerr << "dv-domain-workstation " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                  << script.readAll().toStdString() << std::endl;
    return ok;
}

} // namespace

namespace TestDomain {

QString name()
{
    return QStringLiteral("example.test");
}

QString realm()
{
    return QStringLiteral("EXAMPLE.TEST");
}

QString adminPassword()
{
    return stateFile(QStringLiteral("admin-password"));
}

QString userPassword()
{
    return stateFile(QStringLiteral("user-password"));
}

bool available()
{
    // Without the first test, an unset variable would make this look for /domain.env in the root
    // directory.
    return !stateDir().isEmpty() && QFile::exists(stateDir() + QStringLiteral("/domain.env"));
}

bool joinWorkstation(const QStringList& pamServices)
{
    return runWorkstationScript(QStringList { QStringLiteral("join") } + pamServices);
}

bool restartSssd()
{
    return runWorkstationScript({ QStringLiteral("restart-sssd") });
}

void stopWorkstation()
{
    runWorkstationScript({ QStringLiteral("stop") });
}

QByteArray onController(const QString& commandLine)
{
    QProcess nsenter;
    // The command line is a single argument to bash, so quotes and pipes in it are interpreted on
    // the controller.
    nsenter.start(QStringLiteral("nsenter"), { QStringLiteral("-t"), stateFile(QStringLiteral("dc.pid")), QStringLiteral("-m"),
                                               QStringLiteral("-u"), QStringLiteral("-n"), QStringLiteral("--"),
                                               QStringLiteral("bash"), QStringLiteral("-c"), commandLine });
    const bool finished = nsenter.waitForFinished(300000);
    const QByteArray output = nsenter.readAllStandardOutput();
    const bool ok = finished && nsenter.exitStatus() == QProcess::NormalExit && nsenter.exitCode() == 0;
    EXPECT_TRUE(ok) << commandLine.toStdString() << ": " << nsenter.readAllStandardError().toStdString();
    return ok ? output : QByteArray();
}

// A failed command gives an empty list too, so only the recorded test failure tells it from an
// empty group.
QStringList groupMembers(const QString& group)
{
    const QString members = QString::fromUtf8(onController(QStringLiteral("samba-tool group listmembers '%1'").arg(group)));
    return members.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool enablePkinit(const QByteArray& caCertificate, const QByteArray& caKey)
{
    // The state directory is the one place both hosts see.
    const QString dir = stateDir() + QStringLiteral("/pkinit");
    QDir().mkpath(dir);
    QFile key(dir + QStringLiteral("/ca.key"));
    QFile certificate(dir + QStringLiteral("/ca.pem"));
    // The key file is narrowed to its owner before any key byte is written.
    if (!key.open(QIODevice::WriteOnly | QIODevice::Truncate) || !key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || key.write(caKey) != caKey.size() || !certificate.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || certificate.write(caCertificate) != caCertificate.size()) {
        ADD_FAILURE() << "cannot write the CA into " << dir.toStdString();
        return false;
    }
    // Closing flushes Qt's write buffers, so the controller's script reads complete files.
    key.close();
    certificate.close();
    return onController(QStringLiteral(DV_DOMAIN_DIR "/dv-domain-controller '%1' pkinit").arg(stateDir())).trimmed() == "pkinit";
}

} // namespace TestDomain
