// The configurator's side of the update check: which version it takes from
// the update client's output and when it offers an installation.
#include "update_check.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateCheck, TheVersionIsTheLastOneInTheClientsOutput)
{
    struct Case {
        const char* output;
        VersionNumber expected;
    };
    const Case cases[] = {
        // The connection log line names a numeric address: the result line wins.
        { "Запуск с командой получения последней версии\nУспешное подключиться к серверу 10.0.0.15:13131\n"
          "Получен номер последней версии от сервера '2.0.2.0'. Разъединение.\n2.0.2.0\n",
          VersionNumber(2, 0, 2, 0) },
        { "192.168.10.20\n3.1.4.15", VersionNumber(3, 1, 4, 15) },
        { "2.0.1.81", VersionNumber(2, 0, 1, 81) },
        { "Список версий пуст.\n", VersionNumber() },
        { "2.0.1\n", VersionNumber() },
        { "", VersionNumber() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const VersionNumber found = lastVersionIn(QString::fromUtf8(c.output));
        EXPECT_EQ(found.isValid(), c.expected.isValid());
        // An expected VersionNumber() means that no version may be found; for such a case the
        // validity check above is the whole test.
        if (c.expected.isValid()) {
            EXPECT_EQ(found, c.expected);
        }
    }
}

TEST(UpdateCheck, AnUpdateIsOfferedOnlyForAGreaterVersion)
{
    struct Case {
        VersionNumber latest;
        VersionNumber current;
        bool offered;
    };
    const Case cases[] = {
        { VersionNumber(2, 0, 1, 81), VersionNumber(2, 0, 1, 81), false },
        { VersionNumber(2, 0, 2, 0), VersionNumber(2, 0, 1, 81), true },
        { VersionNumber(2, 0, 1, 80), VersionNumber(2, 0, 1, 81), false },
        { VersionNumber(3, 0, 0, 0), VersionNumber(2, 9, 9, 99), true },
        { VersionNumber(2, 0, 1, 9), VersionNumber(2, 0, 1, 10), false }, // numbers, not text
        { VersionNumber(2, 0, 1, 10), VersionNumber(2, 0, 1, 9), true },
        { VersionNumber(), VersionNumber(2, 0, 1, 81), false },
        { VersionNumber(2, 0, 2, 0), VersionNumber(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.latest.toString() + QLatin1String(" over ") + c.current.toString()).toStdString());
        EXPECT_EQ(updateOffered(c.latest, c.current), c.offered);
    }
    EXPECT_EQ(versionToString(VersionNumber(2, 0, 1, 81)), QStringLiteral("2.0.1.81"));
}

} // namespace
