// The network logon tests write /etc, /tmp and the library directories, so
// they run only inside the sandbox, with an event loop for the tool waits.
#include "net_fakes.h"
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv)
{
    requireSandbox();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    FakeTools::install();
    // getDomainName() asks "hostname -d", which needs the name in /etc/hosts.
    shell(QStringLiteral("echo '127.0.1.1 ws-test.example.com ws-test' >> /etc/hosts && hostname ws-test.example.com"));
    return RUN_ALL_TESTS();
}
