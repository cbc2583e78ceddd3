// The start of every road through the wizard: inside the sandbox only, with
// the host name and the policy groups that a workstation with the product has.
#include "net_fakes.h"
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv)
{
    requireSandbox();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // getDomainName() asks "hostname -d", which needs the name in /etc/hosts.
    shell(QStringLiteral("echo '127.0.1.1 ws-road.example.com ws-road' >> /etc/hosts && hostname ws-road.example.com"));
    // The product's install step makes the policy groups.
    shell(QStringLiteral(DV_SERVICE_FILES_DIR "/create-policy-groups.sh"));
    return RUN_ALL_TESTS();
}
