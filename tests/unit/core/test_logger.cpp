/*
 * Checks what log() sends to syslog and to standard output, and how DVException and LogCollector
 * build on it. Most tests hold a SyslogCapture, run the code and compare the recorded priority and
 * bytes. Standard output is captured as well, either to compare it or to keep it out of the test's
 * own output, and each capture has to be closed before another begins. The collector is a single
 * shared instance, so its fixture resets it around each test.
 */
#include "dvexception.h"
#include "logger.h"
#include "syslog_capture.h"

#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrent>

#include <syslog.h>

namespace {

struct LogCase {
    int priority;
    const char* message;
    int expectedSyslogPriority;
    // Priorities 3, 4 and 6 get a bracketed prefix, while 5 and 7 are recorded bare: 4 with
    // "careful" gives "[WARN]: careful", but 7 with "detail" stays "detail".
    QByteArray expectedRecord;
};

class LogPriorityTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogPriorityTest, PrefixAndFacility)
{
    const LogCase& c = GetParam();
    SyslogCapture capture;
    testing::internal::CaptureStdout();
    log(c.priority, QString::fromUtf8(c.message));
    const std::string out = testing::internal::GetCapturedStdout();

    const auto records = capture.records();
    // ASSERT rather than EXPECT, because the next lines index records[0].
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].first, c.expectedSyslogPriority);
    EXPECT_EQ(records[0].second, c.expectedRecord);
    // Standard output gets the bare message, never the prefix.
    EXPECT_EQ(out, std::string(c.message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Priorities, LogPriorityTest,
    ::testing::Values(
        LogCase { 3, "disk full", LOG_LOCAL7 | LOG_ERR, "[ERROR]: disk full" },
        LogCase { 4, "careful", LOG_LOCAL7 | LOG_WARNING, "[WARN]: careful" },
        LogCase { 6, "started", LOG_LOCAL7 | LOG_INFO, "[INFO]: started" },
        LogCase { 7, "detail", LOG_LOCAL7 | LOG_DEBUG, "detail" },
        LogCase { 5, "notice", LOG_LOCAL7 | LOG_NOTICE, "notice" },
        LogCase { 6, "100%s done %n", LOG_LOCAL7 | LOG_INFO, "[INFO]: 100%s done %n" },
        LogCase { 3, "Ошибка входа", LOG_LOCAL7 | LOG_ERR, QByteArray("[ERROR]: ") + QString::fromUtf8("Ошибка входа").toUtf8() }));

TEST(LogToRealSyslog, PercentDirectivesAreNotInterpreted)
{
    // With the real sink a "%n" in the message would crash a format call.
    testing::internal::CaptureStdout();
    log(LogInfo, QStringLiteral("%n%n%s%s"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "%n%n%s%s\n");
}

TEST(DVExceptionTest, LogsOnceOnConstructionOnly)
{
    SyslogCapture capture;
    testing::internal::CaptureStdout();
    try {
        DVException original(QStringLiteral("Ошибка создания профиля"));
        // Only the first construction may log. This copy, and the one the throw may make, must add
        // nothing, which is why a single record is expected below.
        const DVException copy(original); // NOLINT: copying must not log
        EXPECT_EQ(copy.message, original.message);
        throw copy;
    } catch (const DVException& e) {
        EXPECT_EQ(e.message, QStringLiteral("Ошибка создания профиля"));
    }
    testing::internal::GetCapturedStdout();
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].first, LOG_LOCAL7 | LOG_ERR);
    EXPECT_EQ(records[0].second, QByteArray("[ERROR]: ") + QStringLiteral("Ошибка создания профиля").toUtf8());
}

TEST(DVExceptionTest, CrossesThreadPoolTaskWithItsType)
{
    testing::internal::CaptureStdout();
    // The body only throws, so the return type is spelled out to give the future a result type. Qt
    // Concurrent carries an exception to the waiting thread with its type only when it is a
    // QException that can clone and raise itself; others arrive as QUnhandledException and would
    // miss the catch below.
    auto future = QtConcurrent::run([]() -> int { throw DVException(QStringLiteral("в задаче")); });
    try {
        future.waitForFinished();
        FAIL() << "the task's exception was lost";
    } catch (const DVException& e) {
        EXPECT_EQ(e.message, QStringLiteral("в задаче"));
    }
    testing::internal::GetCapturedStdout();
}

// Switching collection off and taking the text, both before and after, keeps one test's leftovers
// in the shared collector from reaching the next.
class LogCollectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        LogCollector::instance().setCollect(false);
        LogCollector::instance().takeText();
    }
    void TearDown() override
    {
        LogCollector::instance().setCollect(false);
        LogCollector::instance().takeText();
        // Ends the capture begun in SetUp; GoogleTest allows only one standard output capture at a
        // time, so leaving it open would break the next test that starts one.
        testing::internal::GetCapturedStdout();
    }
    SyslogCapture capture;
};

TEST_F(LogCollectorTest, NotCollectingLogsButKeepsNothing)
{
    auto& collector = LogCollector::instance();
    EXPECT_FALSE(collector.isCollecting());
    // With collection off the text is still logged, but takeText() has nothing to return.
    collector << QStringLiteral("шаг");
    EXPECT_EQ(collector.takeText(), QString());
    ASSERT_EQ(capture.records().size(), 1);
    EXPECT_EQ(capture.records()[0].second, QByteArray("[INFO]: ") + QStringLiteral("шаг").toUtf8());
}

TEST_F(LogCollectorTest, CollectsEveryOverloadWithoutSeparators)
{
    auto& collector = LogCollector::instance();
    collector.setCollect(true);
    const char* nullText = nullptr;
    // The byte array is 8 bytes long, "b", a NUL and "hidden", and only "b" survives. The null
    // pointer and the empty array add no text, so the result is "a42bc".
    collector << QStringLiteral("a") << 42 << QByteArray("b\0hidden", 8) << "c" << nullText << QByteArray();
    EXPECT_TRUE(collector.isCollecting());
    EXPECT_EQ(collector.takeText(), QStringLiteral("a42bc"));
    // Taking the text also empties the collector.
    EXPECT_EQ(collector.takeText(), QString());
    // Every overload logs at information level; the NUL cut applies to the log too.
    const auto records = capture.records();
    // Six insertions give six records, so the null pointer and the empty array are logged too,
    // although they add no text.
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records[2].second, QByteArray("[INFO]: b"));
    EXPECT_EQ(records[1].second, QByteArray("[INFO]: 42"));
}

} // namespace
