// The controllers run their commands while processing events: the tests run
// inside an application object, and the sandboxed ones only in the sandbox.
#include <gtest/gtest.h>

#include <QCoreApplication>

#ifdef DV_REQUIRE_SANDBOX
#include "sandbox_guard.h"
#endif

int main(int argc, char** argv)
{
#ifdef DV_REQUIRE_SANDBOX
    requireSandbox();
#endif
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
