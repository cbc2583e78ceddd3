// The contract every QML-facing controller keeps: nothing thrown crosses
// into Qt's event dispatch.

#include "configuration_controller.h"
#include "dvexception.h"
#include "global_vals.h"
#include "qml_call_guard.h"
#include "system_controller.h"


#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

const QString kPrefix = QStringLiteral("Prefix: ");

// One row of the table: the body handed to guardedCall, the value the call must return and the
// text it must report.
struct GuardCase {
    std::string name;
    std::function<int()> body;
    int expectedResult;
    QString expectedMessage; // empty: no message
};

class GuardedCallTest : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(GuardedCallTest, TurnsEveryExceptionIntoOneMessageAndTheFallback)
{
    QStringList messages;
    // The fallback is -1 while the successful body returns 7, so a result shows which of the two
    // paths was taken.
    const int result = guardedCall(kPrefix, [&](const QString& m) { messages << m; }, -1, GetParam().body);
    EXPECT_EQ(result, GetParam().expectedResult);
    // The whole list is compared, so a repeated message fails the test as a missing one does.
    if (GetParam().expectedMessage.isEmpty())
        EXPECT_TRUE(messages.isEmpty());
    else
        EXPECT_EQ(messages, QStringList{GetParam().expectedMessage});
}

// A body that only throws needs the explicit int return type: it would otherwise be deduced as
// void, which std::function<int()> does not accept. The thrown 42 is no std::exception and has no
// text of its own, so unknownExceptionText() follows the prefix. The row names become test name
// suffixes, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, GuardedCallTest,
    ::testing::Values(GuardCase{"success", [] { return 7; }, 7, QString()},
                      GuardCase{"dvexception", []() -> int { throw DVException(QStringLiteral("token gone")); }, -1,
                                kPrefix + QStringLiteral("token gone")},
                      GuardCase{"std_exception", []() -> int { throw std::runtime_error("bad state"); }, -1,
                                kPrefix + QStringLiteral("bad state")},
                      GuardCase{"other", []() -> int { throw 42; }, -1, kPrefix + unknownExceptionText()}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

// A body without a result takes no fallback; the report is all that is left to check.
TEST(GuardedCallVoid, ReportsAndSwallows)
{
    QStringList messages;
    guardedCall(kPrefix, [&](const QString& m) { messages << m; }, [] { throw DVException(QStringLiteral("x")); });
    EXPECT_EQ(messages, QStringList{kPrefix + QStringLiteral("x")});
}

// The numbers are written out as literals, so renumbering a mode fails here.
TEST(ConfigurationControllerModes, PublishesTheSharedModeNumbers)
{
    ConfigurationController controller(nullptr, nullptr);
    EXPECT_EQ(controller.noAuth(), 0);
    EXPECT_EQ(controller.localPki(), 1);
    EXPECT_EQ(controller.localNoPki(), 2);
    EXPECT_EQ(controller.networkPki(), 3);
    EXPECT_EQ(controller.networkNoPki(), 4);
    EXPECT_EQ(controller.networkOtp(), 5);
}

TEST(ConfigurationControllerModes, AuthTypeIsTheSessionsNetworkFlag)
{
    ConfigurationController controller(nullptr, nullptr);
    // Whatever the shared flag held before, one of the two passes has to change it. GlobalVals
    // outlives the controller, so the flag stays false for later tests in this process.
    for (const bool network : {true, false}) {
        controller.setAuthType(network);
        EXPECT_EQ(GlobalVals::instance()->isNetwork(), network);
        EXPECT_EQ(controller.isNetworkAuth(), network);
    }
}

TEST(SystemControllerVersion, SplitsTheProgramVersionIntoVersionAndBuild)
{
    SystemController controller;
    EXPECT_EQ(controller.getBuildAndVersion(), (QStringList{QStringLiteral("2.0.1"), QStringLiteral("81")}));
}

} // namespace
