// The language switch is asked for from QML through a signal: nothing it or a
// listener of its notifications throws may reach Qt's event dispatch.

#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "qml_call_guard.h"
#include "syslog_capture.h"
#include "systemconfig.h"
#include "token_models.h"
#include "translator.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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

namespace {

// Installs the program's catalogues for a test and, when it ends, leaves the
// process as it found it: no catalogues and the language flag as it was, so
// the other tests still see the source texts.
class Catalogues
{
public:
    Catalogues() : m_english(GlobalVals::instance()->languageIsEnglish()) { installTranslator(); }
    ~Catalogues()
    {
        // The translator's destruction uninstalls it and Qt's one it owns.
        std::unique_ptr<QTranslator> translator(GlobalVals::instance()->translator());
        GlobalVals::instance()->setTranslator(nullptr);
        GlobalVals::instance()->setLanguageIsEnglish(m_english);
    }
    Catalogues(const Catalogues&) = delete;
    Catalogues& operator=(const Catalogues&) = delete;

    static void use(bool english)
    {
        if (GlobalVals::instance()->languageIsEnglish() != english)
            switchLanguage();
    }

private:
    const bool m_english;
};

// Qt's own dialogs and buttons speak the wizard's language: Russian takes
// Qt's Russian catalogue, English drops it again.
TEST(TranslatorSwitch, QtsOwnTextsFollowTheLanguage)
{
    const Catalogues catalogues;
    Catalogues::use(false);
    ASSERT_FALSE(GlobalVals::instance()->languageIsEnglish());
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    EXPECT_EQ(cancel(), QStringLiteral("Отмена"));
    EXPECT_NE(lookIn(), QStringLiteral("Look in:"));

    switchLanguage();
    ASSERT_TRUE(GlobalVals::instance()->languageIsEnglish());
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));

    switchLanguage();
    EXPECT_EQ(cancel(), QStringLiteral("Отмена")) << "back in Russian";
}

} // namespace

namespace {

bool hasCyrillic(const QString& text)
{
    return text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")));
}

// In English the configuration files' errors, which the wizard shows inside
// its own messages, and the token models' names carry no Russian; in
// Russian they do, so the check sees the catalogues at work.
TEST(TranslatorSwitch, EnglishShowsNoRussianInFileErrorsAndModelNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("absent.conf"));
    const std::vector<std::pair<const char*, std::function<QString()>>> errors = {
        { "missing file", [&] { SystemConfig config; config.load(missing); return config.lastError(); } },
        { "unreadable file", [&] { SystemConfig config; config.load(dir.path()); return config.lastError(); } },
        { "missing backup", [&] {
              SystemConfig config;
              config.load(missing);
              config.restore(missing + QStringLiteral(".qzbackup_1"));
              return config.lastError();
          } },
    };
    const Catalogues catalogues;
    for (const bool english : { true, false }) {
        Catalogues::use(english);
        SCOPED_TRACE(english ? "English" : "Russian");
        for (const auto& [name, error] : errors) {
            const QString text = error();
            ASSERT_FALSE(text.isEmpty()) << name;
            EXPECT_EQ(hasCyrillic(text), !english) << name << ": " << text.toStdString();
        }
        const QString gost2 = productDisplayName(productNameForModelNumber(QStringLiteral("QZ206")));
        EXPECT_EQ(gost2, english ? QStringLiteral("Orvane-2 GOST") : QStringLiteral("Orvane-2 ГОСТ"));
        for (const QString& product : tokenModelTable().keys()) {
            if (english)
                EXPECT_FALSE(hasCyrillic(productDisplayName(product))) << product.toStdString();
            else
                EXPECT_EQ(productDisplayName(product), product);
        }
    }
}

} // namespace
