// The settings tests write files below /etc and /usr/local/etc, run the
// diagnostic script as root and change the host name: only in the sandbox.
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

int main(int argc, char** argv)
{
    requireSandbox();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // "hostname -d" answers from /etc/hosts; no administrator called us.
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
        QStringLiteral("echo \"127.0.1.1 $(hostname) $(hostname -s)\" >> /etc/hosts")});
    qunsetenv("SUDO_USER");
    qunsetenv("PKEXEC_UID");
    return RUN_ALL_TESTS();
}
