/*
 * Checks how Token lists the plugged-in tokens and reads their reader properties, using a PKCS#11
 * library whose slots and failures the fixture controls. addToken() creates a token and returns
 * its slot ID, addFault() makes a named library function return an error, and the tests then
 * compare the TokenInfo map or ReaderProperties with what was set up. A failure shows in one of
 * three ways: a failed slot list throws, a failed token info drops that token, and failed reader
 * properties leave empty fields and a log line. Faults accept "--skip" and "--times", which pick
 * the call that fails.
 */
#include "token.h"
#include "token_fixture.h"
#include "token_support.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

class TokenListTest : public TokenTest {};

TEST_F(TokenListTest, OneRecordPerTokenWithModelMemoryAndProduct)
{
    const CK_SLOT_ID lumen = addToken(QStringLiteral("Orvane Lumen"),
        {"--label", "Бухгалтерия", "--serial", "0A1B2C3D", "--total-memory", "1048576", "--used-memory", "524288"});
    const CK_SLOT_ID pro = addToken(QStringLiteral("PRO"), {"--label", ""});
    const CK_SLOT_ID lt = addToken(QStringLiteral("Orvane Flash2"), {"--model-number", "QZ090-6"});
    const CK_SLOT_ID unknownMemory = addToken(QStringLiteral("Orvane DS"), {"--total-memory", "0"});
    // A token that is not plugged in gets no record and uses up no index, so the keys below stay 0
    // to 3.
    const CK_SLOT_ID pulled = addToken(QStringLiteral("Orvane Lumen"), {"--absent"});
    Q_UNUSED(pulled);

    const QMap<int, TokenInfo> tokens = Token::listTokens();
    ASSERT_EQ(tokens.keys(), (QList<int>{0, 1, 2, 3}));

    const TokenInfo first = tokens.value(0);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(CK_SLOT_ID(first.slotId), lumen);
    EXPECT_EQ(first.label, QStringLiteral("Бухгалтерия"));
    EXPECT_EQ(first.model, QStringLiteral("Orvane Lumen"));
    EXPECT_EQ(first.modelNumber, QStringLiteral("QZ200"));
    EXPECT_EQ(first.productName, QStringLiteral("Orvane PKI"));
    EXPECT_EQ(first.serialNumber, QStringLiteral("0A1B2C3D"));
    // The text shows free memory: 1048576 - 524288 = 524288 bytes, which is 512 Kb and half of the
    // total.
    EXPECT_EQ(first.memory, QStringLiteral("512 Kb(50%)"));
    // Versions are checked for their "major.minor" shape, not for fixed numbers.
    const QRegularExpression version(QStringLiteral("^[0-9]+\\.[0-9]+$"));
    EXPECT_TRUE(version.match(first.hardwareVersion).hasMatch()) << first.hardwareVersion.toStdString();
    EXPECT_TRUE(version.match(first.firmwareVersion).hasMatch()) << first.firmwareVersion.toStdString();
    EXPECT_TRUE(first.extraText.isEmpty());
    EXPECT_FALSE(first.extraFlag);

    EXPECT_EQ(CK_SLOT_ID(tokens.value(1).slotId), pro);
    EXPECT_EQ(tokens.value(1).label, QString());
    EXPECT_EQ(tokens.value(1).productName, QStringLiteral("Orvane PRO"));
    EXPECT_EQ(CK_SLOT_ID(tokens.value(2).slotId), lt);
    // The suffix matters: "QZ090-6" resolves to this product, while plain "QZ090" names another
    // one.
    EXPECT_EQ(tokens.value(2).productName, QStringLiteral("Orvane LT+"));
    EXPECT_EQ(CK_SLOT_ID(tokens.value(3).slotId), unknownMemory);
    // A total of zero must not be used as a divisor; it shows as no memory.
    EXPECT_EQ(tokens.value(3).memory, QStringLiteral("0 Kb(0%)"));
}

// A library that reports its memory as unavailable shows no memory, not a
// number made of CK_UNAVAILABLE_INFORMATION.
TEST_F(TokenListTest, MemoryReportedUnavailableShowsNone)
{
    addToken(QStringLiteral("Orvane Lumen"), {"--total-memory", "0xffffffffffffffff"});
    EXPECT_EQ(Token::listTokens().value(0).memory, QStringLiteral("0 Kb(0%)"));

    const CK_ULONG unavailable = CK_UNAVAILABLE_INFORMATION;
    // Sizes are in bytes and both results are rounded down: 36000 / 1024 gives 35 Kb, and 36000 of
    // 75000 gives 48%. In the last row the free size times 100 would not fit in 64 bits, so the
    // share has to be computed without that product.
    const struct {
        CK_ULONG freeMemory;
        CK_ULONG totalMemory;
        const char* text;
    } cases[] = {
        { 524288, 1048576, "512 Kb(50%)" },
        { 36000, 75000, "35 Kb(48%)" },
        { 524288, 0, "0 Kb(0%)" },
        { unavailable, 1048576, "0 Kb(0%)" },
        { 524288, unavailable, "0 Kb(0%)" },
        { unavailable, unavailable, "0 Kb(0%)" },
        // Large numbers do not wrap when taken as a share.
        { unavailable - 1, unavailable - 1, "18014398509481983 Kb(100%)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TokenSupport::memoryText(c.freeMemory, c.totalMemory), QString::fromLatin1(c.text))
            << c.freeMemory << " of " << c.totalMemory;
}

TEST_F(TokenListTest, NoTokenGivesAnEmptyMap)
{
    // Adds a reader with no token in it, so the empty result is not due to a lack of slots.
    ctl({"add-reader"});
    EXPECT_TRUE(Token::listTokens().isEmpty());
}

TEST_F(TokenListTest, TokenWhoseInfoFailsIsLeftOut)
{
    const CK_SLOT_ID broken = addToken(QStringLiteral("Orvane Lumen"));
    const CK_SLOT_ID good = addToken(QStringLiteral("PRO"));
    // The fault is tied to one slot, so the second token still answers.
    addFault(QStringLiteral("C_GetTokenInfo"), CKR_DEVICE_ERROR, {"--slot-id", QString::number(broken)});
    const QMap<int, TokenInfo> tokens = Token::listTokens();
    // The failing token keeps its place in the numbering, so the good one stays at 1. Keys can
    // have gaps and must not be treated as 0 to size - 1.
    ASSERT_EQ(tokens.keys(), QList<int>{1});
    EXPECT_EQ(CK_SLOT_ID(tokens.value(1).slotId), good);
    EXPECT_EQ(tokens.value(1).index, 1);
    EXPECT_TRUE(logged(6, QStringLiteral("Ошибка при получении информации по электронному ключу Orvane. Код "
                                         "возврата:возникла проблема с электронным ключом и/или слотом")));
}

TEST_F(TokenListTest, TokenPluggedInDuringTheListingIsTolerated)
{
    addToken(QStringLiteral("Orvane Lumen"));
    addToken(QStringLiteral("PRO"));
    // What the library answers when a token arrives between the count and
    // the list.
    addFault(QStringLiteral("C_GetSlotList"), CKR_BUFFER_TOO_SMALL, {"--skip", "1", "--times", "1"});
    // The skipped call is the one that asks for the count; the next one fails once, so
    // listTokens() has to ask again to return both tokens.
    EXPECT_EQ(Token::listTokens().keys(), (QList<int>{0, 1}));
}

TEST_F(TokenListTest, ListingWhileATokenComesAndGoes)
{
    addToken(QStringLiteral("Orvane Lumen"));
    const CK_SLOT_ID moving = addToken(QStringLiteral("PRO"));
    // Another process plugs the second token in and out while this one lists.
    QProcess plugger;
    // With "sh -c" the arguments after the script become $0, $1 and $2: the control tool, the
    // store path and the slot ID. Each of the 40 rounds ends with an insert, and any failing step
    // stops the script with exit code 1.
    plugger.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("for i in $(seq 40); do \"$0\" --store \"$1\" remove --slot-id $2 && "
                                  "\"$0\" --store \"$1\" insert --slot-id $2 || exit 1; done"),
                   QStringLiteral(QZEMU_CTL), m_store.path(), QString::number(moving)});
    ASSERT_TRUE(plugger.waitForStarted());
    int listings = 0;
    // The second condition gives at least one listing even if the script is already done.
    while (plugger.state() != QProcess::NotRunning || listings == 0) {
        const QMap<int, TokenInfo> tokens = Token::listTokens();
        ASSERT_TRUE(tokens.size() == 1 || tokens.size() == 2) << tokens.size();
        ASSERT_EQ(tokens.first().model, QStringLiteral("Orvane Lumen"));
        ++listings;
        // Waits up to a millisecond and lets QProcess notice the exit; with no event loop running,
        // state() would not change by itself.
        plugger.waitForFinished(1);
    }
    EXPECT_EQ(plugger.exitCode(), 0) << plugger.readAllStandardError().constData();
    // More than one pass is needed for the listings to have overlapped the plugging at all.
    EXPECT_GT(listings, 1);
    // The script finishes on an insert, so both tokens must be back.
    EXPECT_EQ(Token::listTokens().size(), 2);
}

TEST_F(TokenListTest, SlotListFailuresThrow)
{
    addToken(QStringLiteral("Orvane Lumen"));
    addFault(QStringLiteral("C_GetSlotList"), CKR_GENERAL_ERROR, {"--times", "1"});
    EXPECT_EQ(thrownMessage([] { Token::listTokens(); }),
              QStringLiteral("Ошибка в процессе получения количества электронных ключей Orvane. Код возврата:общий "
                             "сбой при работе с библиотекой"));
    // Skipping one call moves the failure from the count to the list itself, which has its own
    // message. The earlier fault was spent after one use.
    addFault(QStringLiteral("C_GetSlotList"), CKR_GENERAL_ERROR, {"--skip", "1", "--times", "1"});
    EXPECT_EQ(thrownMessage([] { Token::listTokens(); }),
              QStringLiteral("Ошибка в процессе получения списка электронных ключей Orvane. Код возврата:общий сбой "
                             "при работе с библиотекой"));
}

TEST_F(TokenListTest, ReaderPropertiesFailureLeavesEmptyNumbers)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    // Without "--times" the fault stays in force, so it also hits the listing further down.
    addFault(QStringLiteral("QZ_GetReaderPropertiesEx"), CKR_DEVICE_ERROR);
    const ReaderProperties properties = Token::readerProperties(slot);
    // constData() is read up to the first NUL, so a buffer of zero bytes counts as empty too.
    EXPECT_TRUE(QString::fromLocal8Bit(properties.modelNumber.constData()).isEmpty());
    EXPECT_EQ(properties.totalMemory, 0u);
    EXPECT_TRUE(logged(4, QStringLiteral("Ошибка в функции QZ_GetReaderProperties. Код возврата: 48 (возникла проблема "
                                         "с электронным ключом и/или слотом)")));
    const TokenInfo info = Token::listTokens().value(0);
    EXPECT_TRUE(info.modelNumber.isEmpty());
    EXPECT_TRUE(info.serialNumber.isEmpty());
    // An empty model number resolves to the same fallback product as an unknown one.
    EXPECT_EQ(info.productName, QStringLiteral("Stellon"));
    EXPECT_EQ(info.memory, QStringLiteral("0 Kb(0%)"));
}

TEST_F(TokenListTest, SecondReaderPropertiesCallFailing)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("PRO"));
    // The first call reports lengths and sizes, the second fills the buffers; skipping one fails
    // the second.
    addFault(QStringLiteral("QZ_GetReaderPropertiesEx"), CKR_DEVICE_ERROR, {"--skip", "1"});
    const ReaderProperties properties = Token::readerProperties(slot);
    // Sized by the first answer, never filled.
    EXPECT_EQ(properties.modelNumber, QByteArray(5, '\0'));
    EXPECT_NE(properties.totalMemory, 0u);
}

TEST_F(TokenListTest, ReaderPropertiesOfTheSlot)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane GOST 2.0"), {"--serial", "00FF10", "--total-memory", "80000"});
    const ReaderProperties properties = Token::readerProperties(slot);
    // The comparison includes the length, so a trailing NUL left in the array would fail it.
    EXPECT_EQ(properties.modelNumber, QByteArray("QZ206"));
    EXPECT_EQ(properties.serialNumber, QByteArray("00FF10"));
    EXPECT_EQ(properties.totalMemory, 80000u);
    EXPECT_EQ(Token::detectModel(QString::fromLatin1(properties.modelNumber)), QStringLiteral("Orvane-2 ГОСТ"));
}

} // namespace
