// The settings screens change system files (PAM, the product's settings, the
// greeter's) and run the diagnostic script: only inside the sandbox, under
// the private X server the test runs on.
#include "sandbox_guard.h"
#include "settings_screens_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QApplication>

int main(int argc, char** argv)
{
    requireSandbox();
    // As in the program: QtQuick's dialogs are then the widget ones it shows.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // "hostname -d" answers from /etc/hosts; no administrator called us.
    runShell(QStringLiteral("echo \"127.0.1.1 $(hostname) $(hostname -s)\" >> /etc/hosts"));
    qunsetenv("SUDO_USER");
    qunsetenv("PKEXEC_UID");
    // The domain's DNS server as a stand-in dig names it: there is no network.
    const QString bin = QStringLiteral("/tmp/settings-screens-bin");
    QDir().mkpath(bin);
    QFile dig(bin + QStringLiteral("/dig"));
    dig.open(QIODevice::WriteOnly);
    dig.write("#!/bin/sh\necho ';; SERVER: 10.20.30.40#53(10.20.30.40) (UDP)'\n");
    dig.close();
    dig.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeOther
                       | QFileDevice::ReadOther);
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    return RUN_ALL_TESTS();
}
