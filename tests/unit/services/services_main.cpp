// The runners process events while they wait, and the wait dialog needs a
// QApplication: every test program here runs its tests inside one.
#include <gtest/gtest.h>

#ifdef DV_WITH_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#ifdef DV_REQUIRE_SANDBOX
#include "sandbox_guard.h"
#endif

int main(int argc, char** argv)
{
#ifdef DV_REQUIRE_SANDBOX
    requireSandbox();
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
