#include "token_models.h"
#include "token_support.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ModelCase {
    const char* modelNumber;
    const char* product;
};

class ProductNameTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ProductNameTest, ResolvesModelNumber)
{
    const ModelCase& c = GetParam();
    EXPECT_EQ(productNameForModelNumber(QString::fromUtf8(c.modelNumber)), QString::fromUtf8(c.product));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductNameTest,
    ::testing::Values(
        ModelCase{"QZ209", "Orvane PRO"},
        ModelCase{"QZ209-0042", "Orvane PRO"},
        ModelCase{"xxQZ213yy", "Orvane ГОСТ/Flash"},
        ModelCase{"no code here", "Stellon"},
        ModelCase{"", "Stellon"},
        ModelCase{"qz209", "Stellon"},   // the code is case-sensitive
        ModelCase{"QZ20", "Stellon"},
        ModelCase{"QZ999", "Pellmar Labs"},
        ModelCase{"QZ004", "Orvane PRO/ГОСТ"}, // a code is a prefix of its row's longer entry
        ModelCase{"QZ266", "Orvane-2 ГОСТ"},
        ModelCase{"QZ090", "Orvane LT"},
        ModelCase{"QZ090-6", "Orvane LT+"}, // the row naming the whole model wins
        ModelCase{"QZ290-6", "Orvane LT+"},
        ModelCase{"QZ225-IT.I05T03T04", "Orvane SF/ГОСТ"}));

// Every entry of every row resolves to its own row, whatever the order in
// which rows are visited; this is what makes the shared code QZ090 safe.
TEST(TokenModelTable, EveryEntryResolvesToItsRow)
{
    const QMap<QString, QString>& table = tokenModelTable();
    EXPECT_EQ(table.size(), 21);
    int entries = 0;
    for (auto row = table.cbegin(); row != table.cend(); ++row) {
        const QStringList codes = row.value().split(QStringLiteral(", "));
        for (const QString& code : codes) {
            ASSERT_TRUE(QRegularExpression(QStringLiteral("^QZ[0-9]{3}")).match(code).hasMatch()) << code.toStdString();
            EXPECT_EQ(productNameForModelNumber(code), row.key()) << code.toStdString();
            ++entries;
        }
    }
    EXPECT_EQ(entries, 57);
}

struct KindCase {
    const char* model;
    PinCounterKind counters;
    bool acceptedByPosition;
};

class TokenKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(TokenKindTest, CountersAndPosition)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(pinCounterKindOf(QString::fromUtf8(c.model).trimmed()), c.counters);
    // The raw 16-byte field, blank padded as the library reports it.
    QByteArray field(c.model);
    field = field.leftJustified(16, ' ', true);
    EXPECT_EQ(isAcceptedByPosition(field), c.acceptedByPosition);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenKindTest,
    ::testing::Values(
        KindCase{"Orvane Lumen", PinCounterKind::Pki, true},
        KindCase{"PRO", PinCounterKind::Pki, true},
        KindCase{"Stellon GOST", PinCounterKind::Gost, true},
        KindCase{"Orvane GOST 2.0", PinCounterKind::Gost, true},
        KindCase{"Orvane DS", PinCounterKind::Ds, true},
        KindCase{"Orvane Flash2", PinCounterKind::None, false},
        KindCase{"orvane lumen", PinCounterKind::None, false},
        // Counters compare the trimmed field, the position check its raw bytes.
        KindCase{" PRO", PinCounterKind::Pki, false},
        KindCase{"PROTO", PinCounterKind::None, true}, // position check is a prefix test
        KindCase{"SoftHSM", PinCounterKind::None, false}));

struct LabelCase {
    const char* label;
    const char* padded;    // what QZ_SetLabel gets
    const char* field32;   // what C_InitToken reads
};

class LabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTest, PaddingAndField)
{
    const LabelCase& c = GetParam();
    const QString label = QString::fromUtf8(c.label);
    EXPECT_EQ(TokenSupport::paddedLabel(label), QByteArray(c.padded));
    const QByteArray field = TokenSupport::labelField(label);
    EXPECT_EQ(field.size(), 32);
    EXPECT_EQ(field, QByteArray(c.field32));
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelTest,
    ::testing::Values(
        LabelCase{"abcde", "abcde                           ", "abcde                           "},
        LabelCase{"", "                                ", "                                "},
        // 40 characters go to QZ_SetLabel whole; C_InitToken reads 32 bytes.
        LabelCase{"0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789",
                  "01234567890123456789012345678901"},
        // Padding counts bytes, so a Cyrillic label fills the field exactly.
        LabelCase{"Метка", "Метка                      ", "Метка                      "},
        // 41 bytes: the field is cut before the character that would straddle byte 32.
        LabelCase{"aЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", "aЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", "aЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ "}));

TEST(TokenSupport, PinBytesAreUtf8UpToNul)
{
    EXPECT_EQ(TokenSupport::pinBytes(QStringLiteral("1234")), QByteArray("1234"));
    EXPECT_EQ(TokenSupport::pinBytes(QStringLiteral("пин")), QByteArray("\xd0\xbf\xd0\xb8\xd0\xbd"));
    QString withNul = QStringLiteral("12");
    withNul += QChar(0);
    withNul += QStringLiteral("34");
    EXPECT_EQ(TokenSupport::pinBytes(withNul), QByteArray("12"));
}

TEST(TokenSupport, ProfileDateIsSixLocalIntegers)
{
    const QZ_PROFILE_DATE date = TokenSupport::profileDate(QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7)));
    const long long expected[6] = {2025, 3, 3, 9, 5, 7};
    ASSERT_EQ(sizeof date, sizeof expected);
    EXPECT_EQ(std::memcmp(&date, expected, sizeof expected), 0);
}

TEST(TokenSupport, ProfileIdIsBracedLowerCaseUuid)
{
    const QByteArray first = TokenSupport::newProfileId();
    const QByteArray second = TokenSupport::newProfileId();
    const QRegularExpression shape(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    EXPECT_EQ(first.size(), 38);
    EXPECT_TRUE(shape.match(QString::fromLatin1(first)).hasMatch()) << first.constData();
    EXPECT_NE(first, second);
}

} // namespace
