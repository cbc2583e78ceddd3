// The contract every QML-facing controller keeps: nothing thrown crosses
// into Qt's event dispatch, and a function this build lacks says so through
// the error signal and answers failure.

#include "configuration_controller.h"
#include "dvexception.h"
#include "global_vals.h"
#include "net_pki_controller.h"
#include "qml_call_guard.h"
#include "system_controller.h"


#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

const QString kPrefix = QStringLiteral("Prefix: ");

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
    const int result = guardedCall(kPrefix, [&](const QString& m) { messages << m; }, -1, GetParam().body);
    EXPECT_EQ(result, GetParam().expectedResult);
    if (GetParam().expectedMessage.isEmpty())
        EXPECT_TRUE(messages.isEmpty());
    else
        EXPECT_EQ(messages, QStringList{GetParam().expectedMessage});
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, GuardedCallTest,
    ::testing::Values(GuardCase{"success", [] { return 7; }, 7, QString()},
                      GuardCase{"dvexception", []() -> int { throw DVException(QStringLiteral("token gone")); }, -1,
                                kPrefix + QStringLiteral("token gone")},
                      GuardCase{"std_exception", []() -> int { throw std::runtime_error("bad state"); }, -1,
                                kPrefix + QStringLiteral("bad state")},
                      GuardCase{"other", []() -> int { throw 42; }, -1, kPrefix + unknownExceptionText()}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

TEST(GuardedCallVoid, ReportsAndSwallows)
{
    QStringList messages;
    guardedCall(kPrefix, [&](const QString& m) { messages << m; }, [] { throw DVException(QStringLiteral("x")); });
    EXPECT_EQ(messages, QStringList{kPrefix + QStringLiteral("x")});
}

// One call of a function this build does not provide: the signal it reported
// on and whether the answer it gave could pass for success.
struct StubCall {
    QString function;
    std::function<bool(QStringList& errors)> call; // true when the answer claims success
};

template <typename Controller>
QMetaObject::Connection collect(Controller& controller, QStringList& errors)
{
    return QObject::connect(&controller, &Controller::error, [&errors](const QString& m) { errors << m; });
}

std::vector<StubCall> stubCalls()
{
    return {
        {QStringLiteral("NetPkiController::fillCertsModelFromTokens"),
         [](QStringList& e) {
             NetPkiController c(nullptr, nullptr, nullptr);
             collect(c, e);
             c.fillCertsModelFromTokens(NetPki::IssCerts);
             return false;
         }},
    };
}

class StubTest : public ::testing::TestWithParam<StubCall>
{
};

TEST_P(StubTest, SaysItIsNotAvailableAndNeverClaimsSuccess)
{
    QStringList errors;
    const bool claimsSuccess = GetParam().call(errors);
    EXPECT_FALSE(claimsSuccess);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), notAvailableText(GetParam().function.toLatin1().constData()));
    EXPECT_TRUE(errors.first().contains(GetParam().function));
}

INSTANTIATE_TEST_SUITE_P(Stubs, StubTest, ::testing::ValuesIn(stubCalls()),
                         [](const ::testing::TestParamInfo<StubCall>& info) {
                             return info.param.function.section(QLatin1String("::"), 1).toStdString() + "_" +
                                    std::to_string(info.index);
                         });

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
