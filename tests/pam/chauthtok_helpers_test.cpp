// The password change's helpers that need no token and no system files: the
// shadow and group line edits, the answers to its questions, the generated
// password and the complexity rule.

#include "chauthtok_prompts.h"
#include "password_file_editor.h"
#include "password_generator.h"
#include "qz_auth_nopki.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs the line edits on vectors in memory and compares them with the expected lines, case by
// case, then checks the days answer, the password generator and the complexity rule by direct
// calls. Two pairs of functions are held to agree: text that the days question refuses is refused
// by the editor's own check too, and generated passwords must pass the complexity rule.
struct ShadowCase
{
    const char* name;
    std::vector<std::string> before;
    const char* user;
    const char* days;
    std::vector<std::string> after;
    int changed;
};

// GoogleTest finds this overload by argument type and prints the case's name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const ShadowCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShadowEditTest : public ::testing::TestWithParam<ShadowCase>
{
};

TEST_P(ShadowEditTest, SetsTheFifthFieldOfTheUsersLinesOnly)
{
    const ShadowCase& c = GetParam();
    // The edit works in place and the parameter is const, so it gets a copy.
    std::vector<std::string> lines = c.before;
    EXPECT_EQ(PasswordFileEditor::setMaxDaysInLines(nullptr, lines, c.user, c.days, "/etc/shadow"), c.changed);
    EXPECT_EQ(lines, c.after);
}

// The anna line shows that the whole user name must match, not a prefix. The days go into the
// fifth field: 19000:0:99999:7 becomes 19000:0:30:7, and -1 empties it to 19000:0::7. A line with
// four fields has no fifth to set, so it is kept and the count is 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShadowEditTest,
    ::testing::Values(
        ShadowCase { "maximum_age_of_ann_only",
                     { "anna:$6$h2:19000:0:99999:7:::", "ann:$6$h1:19000:0:99999:7:::" }, "ann", "30",
                     { "anna:$6$h2:19000:0:99999:7:::", "ann:$6$h1:19000:0:30:7:::" }, 1 },
        ShadowCase { "empty_field_set", { "ann:!:19000::::::" }, "ann", "7", { "ann:!:19000::7::::" }, 1 },
        ShadowCase { "never_is_an_empty_field", { "ann:!:19000:0:99999:7:::" }, "ann", "-1",
                     { "ann:!:19000:0::7:::" }, 1 },
        ShadowCase { "too_few_fields_left_alone", { "ann:x:1:2" }, "ann", "30", { "ann:x:1:2" }, 0 },
        ShadowCase { "absent_user", { "bob:x:1:0:99999:7:::" }, "ann", "30", { "bob:x:1:0:99999:7:::" }, 0 }),
    [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

struct GroupCase
{
    // Also used as the test name suffix, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> before;
    // The two flags are independent: a case may remove, add or do both.
    bool removeFromPass;
    bool addToPin;
    std::vector<std::string> after;
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.name;
}

class GroupEditTest : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(GroupEditTest, MovesTheUserBetweenThePolicyGroups)
{
    const GroupCase& c = GetParam();
    std::vector<std::string> lines = c.before;
    PasswordFileEditor::moveInGroupLines(lines, "ann", c.removeFromPass, c.addToPin);
    EXPECT_EQ(lines, c.after);
}

// The cases pin down the commas: anna,ann,bob becomes anna,bob, an empty list becomes ann with no
// leading comma, and a list ending in bob, becomes bob,ann without a doubled one. In the prefix
// case there is no line for the pin group itself, so ann leaves the pass group and no pin line is
// created.
INSTANTIATE_TEST_SUITE_P(
    Lines, GroupEditTest,
    ::testing::Values(
        GroupCase { "middle_member_and_empty_pin_list",
                    { "qz_local_pass:x:1002:anna,ann,bob", "qz_local_pin:x:1001:" }, true, true,
                    { "qz_local_pass:x:1002:anna,bob", "qz_local_pin:x:1001:ann" } },
        GroupCase { "appended_after_others", { "qz_local_pin:x:1001:bob" }, false, true,
                    { "qz_local_pin:x:1001:bob,ann" } },
        GroupCase { "first_member", { "qz_local_pass:x:1002:ann,bob" }, true, false, { "qz_local_pass:x:1002:bob" } },
        GroupCase { "last_member", { "qz_local_pass:x:1002:bob,ann" }, true, false, { "qz_local_pass:x:1002:bob" } },
        GroupCase { "only_member", { "qz_local_pass:x:1002:ann" }, true, false, { "qz_local_pass:x:1002:" } },
        GroupCase { "list_without_the_user", { "qz_local_pass:x:1002:anna,annie" }, true, false,
                    { "qz_local_pass:x:1002:anna,annie" } },
        GroupCase { "trailing_comma", { "qz_local_pin:x:1001:bob," }, false, true, { "qz_local_pin:x:1001:bob,ann" } },
        GroupCase { "prefix_named_group_untouched",
                    { "qz_local_pass_old:x:5:ann", "qz_local_pass:x:6:ann", "qz_local_pin2:x:7:" }, true, true,
                    { "qz_local_pass_old:x:5:ann", "qz_local_pass:x:6:", "qz_local_pin2:x:7:" } },
        GroupCase { "only_the_first_line_of_a_group",
                    { "qz_local_pin:x:1001:", "qz_local_pin:x:1001:" }, false, true,
                    { "qz_local_pin:x:1001:ann", "qz_local_pin:x:1001:" } }),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST(DaysAnswerTest, OnlySignAndDigitsAreReadAndClamped)
{
    // Accepted answers come back in normal form: 12345 is lowered to 9999, -5 is raised to -1, and
    // a plus sign or leading zeros are dropped, so 007 gives 7.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "-5", "-1" }, { "12345", "9999" }, { "+30", "30" }, { "007", "7" }, { "-1", "-1" }, { "0", "0" },
    };
    for (const auto& c : cases) {
        std::string days;
        EXPECT_TRUE(parseDaysAnswer(c.first, days)) << c.first;
        EXPECT_EQ(days, c.second) << c.first;
    }
    // Loose readings would turn these into a number: "0x1F" into 0 (a
    // password that expires at once), "  12abc" into 12.
    for (const char* bad : { "", "never", "99999999999999", "x30", "0x1F", "  12abc", "30 days", " 7", "7 ", "+",
                             "-", "1e3", "--1" }) {
        // The marker value shows that a refused answer leaves the caller's string untouched. The
        // fourteen-digit number is refused, not clamped as 12345 is.
        std::string days = "unchanged";
        EXPECT_FALSE(parseDaysAnswer(bad, days)) << bad;
        EXPECT_EQ(days, "unchanged") << bad;
        // The editor's own check refuses the same strings, so such text is stopped even when it
        // does not come through the question.
        EXPECT_FALSE(PasswordFileEditor::isDaysText(bad)) << bad;
    }
    EXPECT_TRUE(PasswordFileEditor::isDaysText("30"));
    EXPECT_TRUE(PasswordFileEditor::isDaysText("-1"));
}

// The cast matters because plain char may be signed: a byte above 0x7F would turn negative, which
// breaks the range tests and is undefined for std::isalnum. The test is a plain function pointer,
// so lambdas passed here cannot capture.
bool hasCharIn(const SecretString& s, bool (*test)(unsigned char))
{
    return std::any_of(s.data(), s.data() + s.size(), [&](char c) { return test(static_cast<unsigned char>(c)); });
}

TEST(GeneratePasswordTest, LengthAndCharacterClasses)
{
    // Lengths from 14 to 63 are used as given; the values tried outside that range, 13, 64, -1 and
    // 0, all give 63.
    const std::vector<std::pair<long, std::size_t>> lengths = {
        { 14, 14 }, { 40, 40 }, { 63, 63 }, { 13, 63 }, { 64, 63 }, { -1, 63 }, { 0, 63 },
    };
    std::set<std::string> seen;
    for (const auto& l : lengths) {
        const SecretString password = generate_password(l.first);
        ASSERT_EQ(password.size(), l.second) << l.first;
        EXPECT_TRUE(hasCharIn(password, [](unsigned char c) { return c >= 'A' && c <= 'Z'; }));
        EXPECT_TRUE(hasCharIn(password, [](unsigned char c) { return c >= 'a' && c <= 'z'; }));
        EXPECT_TRUE(hasCharIn(password, [](unsigned char c) { return c >= '0' && c <= '9'; }));
        // A symbol here is a printable ASCII character other than a letter, a digit or the space,
        // which is 0x20 and so below the range.
        EXPECT_TRUE(hasCharIn(password, [](unsigned char c) {
            return c >= 0x21 && c <= 0x7E && !std::isalnum(c);
        }));
        EXPECT_FALSE(hasCharIn(password, [](unsigned char c) { return c < 0x21 || c > 0x7E; }));
        EXPECT_TRUE(QZAuthNoPKI::checkComplexity(password));
        seen.insert(std::string(password.data(), password.size()));
    }
    // Five of the seven passwords have 63 characters, so they differ only if their content does;
    // the lengths 14 and 40 are distinct anyway.
    EXPECT_EQ(seen.size(), lengths.size()) << "passwords repeat";
}

TEST(GeneratePasswordTest, RandomIndexStaysBelowTheBound)
{
    std::set<int> seen;
    // With even draws, the chance of missing one of the ten values in 2000 tries is below 1 in 10
    // to the 90th, so the check that all ten appear does not fail by bad luck.
    for (int i = 0; i < 2000; ++i) {
        const int index = generateRandIndex(10);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 10);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 10U);
    // No index lies below a bound of zero, so the call must throw rather than return a value.
    EXPECT_THROW(generateRandIndex(0), std::invalid_argument);
}

TEST(ComplexityTest, EightBytesWithUpperLowerAndDigit)
{
    // Abcdefg1 passes with exactly eight bytes and no symbol, while Abcdef1 has seven. The next
    // three each lack one class: upper case, lower case, digit. The last shows that non-ASCII
    // bytes do not cause a refusal when A, b and 1 are present.
    const std::vector<std::pair<const char*, bool>> cases = {
        { "Abcdefg1", true }, { "Abcdef1", false }, { "abcdefgh12", false }, { "ABCDEFGH12", false },
        { "Abcdefghij", false }, { "", false }, { "Пароль-Ab1", true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QZAuthNoPKI::checkComplexity(SecretString(c.first)), c.second) << c.first;
    }
}

} // namespace
