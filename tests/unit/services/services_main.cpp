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

#include <clocale>

int main(int argc, char** argv)
{
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
