// Checks without side effects: the host-name check of the address fields,
// the distribution name of the side bar from each distribution's release
// files, the DNS server in dig's answer and the OTP values the settings
// writer would alter.

#include "configuration_controller.h"
#include "global_vals.h"
#include "system_controller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the host table: the text typed in and the three values expected back. No row sets
// both flags, and the message is empty exactly when both are false.
struct HostCase {
    QString host;
    bool error;
    // A warning leaves the choice to the user, since its text asks whether to go on; an error text
    // asks nothing.
    bool warning;
    QString message;
};

class CheckHostname : public ::testing::TestWithParam<HostCase>
{
};

TEST_P(CheckHostname, ErrorsAndWarningsAsTheFieldsShowThem)
{
    SystemController controller;
    const QVariantMap result = controller.checkHostname(GetParam().host);
    // QVariantMap::value() gives an invalid QVariant for an absent key, which reads as false or as
    // empty text. Without the size check, a renamed or dropped key would still pass for every
    // valid host.
    EXPECT_EQ(result.size(), 3);
    EXPECT_EQ(result.value(QStringLiteral("Error")).toBool(), GetParam().error);
    EXPECT_EQ(result.value(QStringLiteral("Warning")).toBool(), GetParam().warning);
    EXPECT_EQ(result.value(QStringLiteral("ErrMsg")).toString(), GetParam().message);
}

// The texts are compared whole, so a change of wording in checkHostname() has to be made here as
// well.
const QString kEmpty = QStringLiteral("Имя сервера не может быть пустым");
const QString kFormat = QStringLiteral("Неверный формат имени сервера");
const QString kLikeIp = QStringLiteral("Имя сервера похоже на ip-адрес, но не является им. Продолжить?");

INSTANTIATE_TEST_SUITE_P(
    Hosts, CheckHostname,
    ::testing::Values(HostCase{QString(), true, false, kEmpty},
                      HostCase{QStringLiteral("10.0.0.256"), false, true, kLikeIp},
                      HostCase{QStringLiteral("1.2.3"), false, true, kLikeIp},
                      HostCase{QStringLiteral("1.2.3.4.5"), false, true, kLikeIp},
                      HostCase{QStringLiteral("192.168.1.10"), false, false, QString()},
                      HostCase{QStringLiteral("010.1.1.1"), false, false, QString()},
                      HostCase{QStringLiteral("dc-1.example"), false, false, QString()},
                      HostCase{QStringLiteral("a_b"), false, false, QString()},
                      HostCase{QStringLiteral("a"), false, false, QString()},
                      HostCase{QStringLiteral("-host"), true, false, kFormat},
                      HostCase{QStringLiteral("host-"), true, false, kFormat},
                      HostCase{QStringLiteral("host."), true, false, kFormat},
                      HostCase{QStringLiteral("a..b"), true, false, kFormat},
                      HostCase{QStringLiteral("_a.b"), true, false, kFormat},
                      HostCase{QStringLiteral("dc 1"), true, false, kFormat},
                      HostCase{QStringLiteral("dc1.пример"), true, false, kFormat},
                      HostCase{QStringLiteral("1.2.3.4."), true, false, kFormat},
                      // A pattern with nested repetition never returns on these.
                      HostCase{QString(60000, QLatin1Char('1')) + QLatin1Char('-'), true, false, kFormat},
                      HostCase{QString(60000, QLatin1Char('7')), false, true, kLikeIp}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return "case_" + std::to_string(info.index); });

struct DistroCase {
    // Directory below distros/ and also the source of the test name, so it must be unique among
    // the rows.
    std::string fixture;
    GlobalVals::OS_Types type;
    QString name;
};

class OsStrType : public ::testing::TestWithParam<DistroCase>
{
};

TEST_P(OsStrType, NamesTheReleaseOfEachDistribution)
{
    // DV_FIXTURES_DIR must expand to a string literal, because the compiler joins it to the suffix
    // inside QStringLiteral.
    const QString root = QStringLiteral(DV_FIXTURES_DIR "/distros/") + QString::fromStdString(GetParam().fixture);
    const OsDetection detected = detectOsIn(root);
    EXPECT_EQ(detected.type, GetParam().type);
    // Takes the detected type, not the expected one, so the two calls are tested as a chain and a
    // wrong detection can fail both checks.
    EXPECT_EQ(SystemController::osStrType(detected.type, root), GetParam().name);
}

// Rows sharing a type show that the name depends on the files too: both Astra fixtures detect as
// Astra but differ in edition, version and code name. OSnova and Rosa are detected yet have an
// empty name, just like an unknown system.
INSTANTIATE_TEST_SUITE_P(
    Distributions, OsStrType,
    ::testing::Values(DistroCase{"astra", GlobalVals::Astra, QStringLiteral("Astra SE 1.6 (smolensk)")},
                      DistroCase{"astra-orel", GlobalVals::Astra, QStringLiteral("Astra CE 2.12.40 (orel)")},
                      DistroCase{"redos72", GlobalVals::RedOS, QStringLiteral("Redos 7.2")},
                      DistroCase{"redos73", GlobalVals::RedOS, QStringLiteral("Redos 7.3")},
                      DistroCase{"alt", GlobalVals::Alt, QStringLiteral("Alt 9.1")},
                      DistroCase{"ubuntu", GlobalVals::Ubuntu, QStringLiteral("Ubuntu 20.04.6 LTS")},
                      DistroCase{"osnova", GlobalVals::OSnova, QString()},
                      DistroCase{"rosa", GlobalVals::Rosa, QString()},
                      DistroCase{"unknown", GlobalVals::UnknownOS, QString()}),
    [](const ::testing::TestParamInfo<DistroCase>& info) {
        // gtest rejects hyphens in test names, so astra-orel becomes astra_orel. Two fixtures
        // differing only in hyphen and underscore would collide.
        std::string name = info.param.fixture;
        for (char& c : name)
            c = c == '-' ? '_' : c;
        return name;
    });

// The type is passed in directly, as there are no files to detect it from. With nothing to read,
// the version part drops out: "Alt 9.1" shrinks to "Alt".
TEST(OsStrTypeFiles, MissingOrUnmatchedReleaseFilesGiveTheBareName)
{
    const QString nowhere = QStringLiteral("/nonexistent-root");
    EXPECT_EQ(SystemController::osStrType(GlobalVals::Astra, nowhere), QStringLiteral("Astra"));
    EXPECT_EQ(SystemController::osStrType(GlobalVals::RedOS, nowhere), QStringLiteral("Redos"));
    EXPECT_EQ(SystemController::osStrType(GlobalVals::Alt, nowhere), QStringLiteral("Alt"));
    EXPECT_EQ(SystemController::osStrType(GlobalVals::Ubuntu, nowhere), QStringLiteral("Ubuntu"));
}

TEST(DigServerAddress, TakesTheAddressBeforeThePort)
{
    // The address ends at the # and not at a colon, which ::1 itself contains. Output without a
    // matching server line, such as a timeout or empty text, gives an empty string.
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral(";; SERVER: 10.0.0.2#53(10.0.0.2) (UDP)\n"), QStringLiteral("10.0.0.2")},
        {QStringLiteral(";; SERVER: ::1#53(::1) (UDP)"), QStringLiteral("::1")},
        {QStringLiteral(";; SERVER: 192.168.7.1#53(192.168.7.1)\n;; WHEN: now\n"), QStringLiteral("192.168.7.1")},
        {QStringLiteral(";; connection timed out; no servers could be reached\n"), QString()},
        {QStringLiteral("server: 10.0.0.2#53"), QString()},
        {QString(), QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(ConfigurationController::digServerAddress(c.first), c.second) << c.first.toStdString();
}

TEST(OtpValues, RefusesWhatTheSettingsWriterWouldQuoteOrEscape)
{
    // Both pointers are null, so the two checks called below must work without either object.
    ConfigurationController controller(nullptr, nullptr);
    // An empty result means no problem. Position matters for some characters: a space or @ is
    // accepted inside a value but refused at its start, and a space also at its end. An empty
    // value is accepted.
    for (const QString& good : {QStringLiteral("otp.example.com"), QStringLiteral("/api/v4.1"), QStringLiteral("Drovak"),
                                QStringLiteral("a b"), QStringLiteral("x@y"), QString()})
        EXPECT_TRUE(controller.otpValueProblem(good).isEmpty()) << good.toStdString();
    for (const QString& bad : {QStringLiteral("a,b"), QStringLiteral("a;b"), QStringLiteral("a=b"), QStringLiteral("a\"b"),
                               QStringLiteral("a\\b"), QStringLiteral(" ab"), QStringLiteral("ab "), QStringLiteral("@ab"),
                               QStringLiteral("Дровак"), QStringLiteral("a\tb"), QStringLiteral("a\nb")})
        EXPECT_FALSE(controller.otpValueProblem(bad).isEmpty()) << bad.toStdString();
    // 1 and 65535 are the two ends of the accepted range.
    for (const QString& port : {QStringLiteral("1"), QStringLiteral("8008"), QStringLiteral("65535")})
        EXPECT_TRUE(controller.otpPortProblem(port).isEmpty()) << port.toStdString();
    // 0 and 65536 lie just outside the range. Unlike an empty value, an empty port is refused, and
    // 80a shows that leading digits alone are not enough.
    for (const QString& port : {QString(), QStringLiteral("0"), QStringLiteral("65536"), QStringLiteral("99999"),
                                QStringLiteral("80a"), QStringLiteral("-1"), QStringLiteral("123456")})
        EXPECT_FALSE(controller.otpPortProblem(port).isEmpty()) << port.toStdString();
}

} // namespace
