// The controller tests add accounts, change groups and passwords and rewrite
// PAM files, so they run only inside the sandbox; the tool waits need an
// event loop.
#include "controller_fixture.h"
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
    shell(QStringLiteral("echo '127.0.1.1 ws-road.example.com ws-road' >> /etc/hosts && hostname ws-road.example.com"));
    // The product's install step makes the policy groups.
    shell(QStringLiteral(DV_SERVICE_FILES_DIR "/create-policy-groups.sh"));
    return RUN_ALL_TESTS();
}
