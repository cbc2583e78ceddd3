// The certificate file readers run the openssl command and process events
// between files, so the tests run inside an application object. A program
// built with DV_REQUIRE_SANDBOX refuses to run outside dv-sandbox before
// anything is touched.
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#ifdef DV_WITH_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
#ifdef DV_REQUIRE_SANDBOX
    requireSandbox();
#endif
#ifdef DV_WITH_WIDGETS
    // The dialogs are driven without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
