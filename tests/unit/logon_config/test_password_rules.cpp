// The rules a typed profile password must pass, and the generator's
// guarantees: length, character classes and alphabet, and that whatever it
// makes passes the rules it is meant for.

#include "password_rules.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// These tests check the rules for typed passwords and the random generator that must satisfy them.
// The rules are run over a table of fixed strings, with complexity and mirror symmetry judged
// separately. The generator is checked for length, for character kinds and for the spread of its
// alphabet, and the random number function is checked on its own. Results that depend on chance
// are drawn often enough for a gap to show.
struct RuleCase {
    const char* name;
    QString password;
    bool complex;
    bool palindrome;
};

class PasswordRuleTest : public ::testing::TestWithParam<RuleCase>
{
};

// The two answers are independent: a password can be complex enough and still be a palindrome, and
// the empty string is a palindrome that fails complexity.
TEST_P(PasswordRuleTest, ComplexityAndPalindrome)
{
    EXPECT_EQ(PasswordRules::checkPasswordComplexity(GetParam().password), GetParam().complex);
    EXPECT_EQ(PasswordRules::isPalindrome(GetParam().password), GetParam().palindrome);
}

// Eight characters with an upper-case letter, a lower-case letter and a digit are enough, seven
// are not. The Cyrillic row has capitals, but its only ASCII characters are 1 and a, so it lacks
// an upper-case letter. Mirroring respects case: Aa1bB1aA fails at its middle pair b and B, while
// Aa1bb1aA passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordRuleTest,
    ::testing::Values(RuleCase{ "empty", QString(), false, true },
                      RuleCase{ "one_character", QStringLiteral("A"), false, true },
                      RuleCase{ "eight_with_all_three_kinds", QStringLiteral("abcDEF12"), true, false },
                      RuleCase{ "seven_with_all_three_kinds", QStringLiteral("abcDE12"), false, false },
                      RuleCase{ "long_without_upper_case", QStringLiteral("abcdefgh12345"), false, false },
                      RuleCase{ "long_without_lower_case", QStringLiteral("ABCDEFGH12345"), false, false },
                      RuleCase{ "long_without_digit", QStringLiteral("abcdEFGHijkl"), false, false },
                      RuleCase{ "non_ascii_letters_count_for_nothing", QStringLiteral("ПарольДЛИННЫЙ1a"), false,
                                false },
                      RuleCase{ "no_special_character_needed", QStringLiteral("Password1"), true, false },
                      RuleCase{ "odd_palindrome", QStringLiteral("Ab1cD1bA"), true, false },
                      RuleCase{ "even_palindrome", QStringLiteral("Ab1ccc1bA"), true, true },
                      RuleCase{ "mirror_only_ignoring_case", QStringLiteral("Aa1bB1aA"), true, false },
                      RuleCase{ "mirror_with_case", QStringLiteral("Aa1bb1aA"), true, true }),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// A requested length and the length that must come out, which differ when the request is outside
// the limits.
struct LengthCase {
    uint requested;
    int produced;
};

class GeneratedLengthTest : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(GeneratedLengthTest, LengthWithinLimitsElseTheMaximum)
{
    EXPECT_EQ(PasswordRules::generatePassword(GetParam().requested).size(), GetParam().produced);
}

// Requests from 14 to 63 are kept. 13 is not raised to 14 but gives 63, like 0 and 64. 4000000000
// does not fit a signed 32-bit integer and would turn negative there, so it guards the comparison
// against such a conversion.
INSTANTIATE_TEST_SUITE_P(Lengths, GeneratedLengthTest,
                         ::testing::Values(LengthCase{ 14, 14 }, LengthCase{ 15, 15 }, LengthCase{ 40, 40 },
                                           LengthCase{ 63, 63 }, LengthCase{ 13, 63 }, LengthCase{ 64, 63 },
                                           LengthCase{ 0, 63 }, LengthCase{ 4000000000u, 63 }),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             return "requested_" + std::to_string(info.param.requested);
                         });

// Accepts printable ASCII from 0x21 to 0x7e without letters and digits, so neither a space nor a
// non-ASCII symbol counts.
bool isSpecial(QChar c)
{
    return c.unicode() > 0x20 && c.unicode() < 0x7f && !c.isLetterOrNumber();
}

// Uses the shortest length, where a missing kind is likeliest. If characters were drawn evenly
// with no guarantee, about one password in five would lack a digit, since (84/94)^14 is about
// 0.21, so 500 rounds would reveal it.
TEST(GeneratedPassword, EveryOneHasEachKindPrintableAsciiAndPassesTheRules)
{
    for (int round = 0; round < 500; ++round) {
        const QString password = PasswordRules::generatePassword(PasswordRules::kMinGeneratedLength);
        SCOPED_TRACE(password.toStdString());
        bool upper = false, lower = false, digit = false, special = false;
        for (const QChar c : password) {
            ASSERT_GT(c.unicode(), 0x20);
            ASSERT_LT(c.unicode(), 0x7f);
            upper |= c >= QLatin1Char('A') && c <= QLatin1Char('Z');
            lower |= c >= QLatin1Char('a') && c <= QLatin1Char('z');
            digit |= c.isDigit();
            special |= isSpecial(c);
        }
        EXPECT_TRUE(upper && lower && digit && special);
        EXPECT_TRUE(PasswordRules::checkPasswordComplexity(password));
    }
}

// 400 passwords of 63 characters make 25200 draws, about 268 for each character.
TEST(GeneratedPassword, DrawsFromTheWholePrintableAlphabet)
{
    QSet<QChar> seen;
    for (int round = 0; round < 400; ++round) {
        for (const QChar c : PasswordRules::generatePassword(PasswordRules::kMaxGeneratedLength))
            seen.insert(c);
    }
    // 94 printable characters without space; 25000 draws miss none of them
    // unless the alphabet lacks one.
    EXPECT_EQ(seen.size(), 94);
    EXPECT_FALSE(seen.contains(QLatin1Char(' ')));
}

// Catches a generator that starts from the same state on each call; an equal pair by chance is
// negligible at 20 characters.
TEST(GeneratedPassword, TwoRunsDiffer)
{
    EXPECT_NE(PasswordRules::generatePassword(20), PasswordRules::generatePassword(20));
}

TEST(RandomBelow, StaysBelowTheBoundAndReachesEveryValue)
{
    for (const int bound : { 1, 10, 26, 32, 94, 256 }) {
        QSet<int> seen;
        // Sixty draws per possible value leave a chance of roughly e^-60 of missing a given one,
        // so a value never seen means it cannot be reached. With bound 1 the only result is 0.
        for (int i = 0; i < bound * 60; ++i) {
            const int value = PasswordRules::randomBelow(bound);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, bound);
            seen.insert(value);
        }
        EXPECT_EQ(seen.size(), bound) << "bound " << bound;
    }
}

// Together with the bounds above this fixes the limits: 1 and 256 are served, while 0 and 257
// throw.
TEST(RandomBelow, RefusesBoundsItCannotServe)
{
    EXPECT_ANY_THROW(PasswordRules::randomBelow(0));
    EXPECT_ANY_THROW(PasswordRules::randomBelow(257));
}

} // namespace
