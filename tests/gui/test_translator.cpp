// The language switch is asked for from QML through a signal: nothing it or a
// listener of its notifications throws may reach Qt's event dispatch.

#include "dvexception.h"
#include "qml_call_guard.h"
#include "syslog_capture.h"
#include "translator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

const QString kPrefix = QStringLiteral("Не удалось переключить язык: ");

struct ThrowCase {
    std::string name;
    std::function<void()> thrower;
    QString expectedMessage;
};

void PrintTo(const ThrowCase& c, std::ostream* os)
{
    *os << c.name;
}

class TranslatorGuardTest : public ::testing::TestWithParam<ThrowCase>
{
};

TEST_P(TranslatorGuardTest, ListenerExceptionBecomesOneErrorAndALogLine)
{
    SyslogCapture syslog;
    Translator translator;
    QObject::connect(&translator, &Translator::languageChanged, GetParam().thrower);
    QSignalSpy errors(&translator, &Translator::error);
    QSignalSpy refreshes(&translator, &Translator::sendEmpty);

    EXPECT_NO_THROW(emit translator.changeLanguage());

    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), kPrefix + GetParam().expectedMessage);
    EXPECT_EQ(refreshes.count(), 0);
    bool logged = false;
    for (const auto& record : syslog.records())
        logged = logged || record.second.contains((kPrefix + GetParam().expectedMessage).toUtf8());
    EXPECT_TRUE(logged);
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, TranslatorGuardTest,
    ::testing::Values(ThrowCase{"dvexception", [] { throw DVException(QStringLiteral("catalogue gone")); },
                                QStringLiteral("catalogue gone")},
                      ThrowCase{"std_exception", [] { throw std::runtime_error("out of memory"); },
                                QStringLiteral("out of memory")},
                      ThrowCase{"other", [] { throw 42; }, unknownExceptionText()}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return info.param.name; });

TEST(TranslatorSwitch, QuietListenersGetTheSwitchAndNoError)
{
    SyslogCapture syslog;
    Translator translator;
    const bool startRu = translator.isRu();
    QSignalSpy errors(&translator, &Translator::error);
    QSignalSpy changes(&translator, &Translator::languageChanged);
    QSignalSpy refreshes(&translator, &Translator::sendEmpty);

    emit translator.changeLanguage();

    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_NE(translator.isRu(), startRu);
}

} // namespace
