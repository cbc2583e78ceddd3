#include "logger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Standard output becomes a pipe nobody reads; a log line must not kill the
// process (the update client's reader may have gone away).
[[noreturn]] void logIntoClosedPipe()
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::_Exit(2);
    ::close(fds[0]);
    std::fflush(stdout);
    ::dup2(fds[1], STDOUT_FILENO);
    for (int i = 0; i < 3; ++i)
        log(LogInfo, QStringLiteral("строка в закрытый вывод"));
    std::_Exit(0);
}

TEST(LogDeathTest, ClosedStandardOutputIsNotFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(logIntoClosedPipe(), ::testing::ExitedWithCode(0), "");
}

} // namespace
