/*
 * Checks that text outside ASCII passes through SystemConfig without damage, whatever encoding it
 * is in. The table puts Windows-1251 and UTF-8 lines in one section, edits it or leaves it alone,
 * saves and compares the raw bytes of the file. The last test goes through QString, where the
 * locale's encoding decides what a value can hold.
 */
#include "ini_test_util.h"
#include "systemconfig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Windows-1251 bytes, which are not valid UTF-8, and UTF-8 Cyrillic.
const QByteArray kCp1251Comment("# \xcf\xf0\xe8\xec\xe5\xf0\n");
const QByteArray kCp1251Value("description = \xd2\xe5\xf1\xf2\n");
const QByteArray kUtf8Value("note = \xd0\xa2\xd0\xb5\xd1\x81\xd1\x82\n");

struct EncodingCase
{
    const char* name;
    QByteArray input;
    void (*edit)(SystemConfigSection&);
    QByteArray expected;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class EightBitText : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(EightBitText, SurvivesEditsOfTheSection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.conf"));
    writeBytes(path, GetParam().input);
    SystemConfig config(path);
    SystemConfigSection section = config.section(QStringLiteral("a"));
    GetParam().edit(section);
    ASSERT_TRUE(config.save());
    EXPECT_EQ(readBytes(path), GetParam().expected);
}

// Only the layout is normalised, never the text: even with no edit at all, '#' gains a space after
// it and '=' gains one on each side, while the eight-bit bytes stay as they were. Commenting out
// just puts "# " before the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, EightBitText,
    ::testing::Values(
        EncodingCase{"other_key_changed", "[a]\n" + kCp1251Comment + kCp1251Value + kUtf8Value + "x = 1\n",
                     [](SystemConfigSection& s) { s.setValue(QStringLiteral("x"), QStringLiteral("2")); },
                     "[a]\n" + kCp1251Comment + kCp1251Value + kUtf8Value + "x = 2\n"},
        EncodingCase{"unchanged_lines_keep_their_bytes", "[a]\n#" + kCp1251Comment.mid(2) + "\xcf\xf0=\xd2\xe5 \n" + kUtf8Value,
                     [](SystemConfigSection&) {},
                     "[a]\n" + kCp1251Comment + "\xcf\xf0 = \xd2\xe5\n" + kUtf8Value},
        EncodingCase{"line_commented_out", "[a]\n" + kCp1251Value + kUtf8Value,
                     [](SystemConfigSection& s) {
                         s.commentOut(QStringLiteral("description"), -1);
                         s.commentOut(QStringLiteral("note"), -1);
                     },
                     "[a]\n# " + kCp1251Value + "# " + kUtf8Value}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(EightBitText, ValueSetInTheLocaleEncodingReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.conf"));
    writeBytes(path, "[a]\n" + kUtf8Value);
    SystemConfig config(path);
    const QString text = QString::fromUtf8("Пример");
    // A locale without Cyrillic replaces the letters, so the text is sent through the local
    // encoding and back to get the value that can really be stored. The test then holds in any
    // locale.
    const QString representable = QString::fromLocal8Bit(text.toLocal8Bit());
    EXPECT_EQ(config.section(QStringLiteral("a")).value(QStringLiteral("note")),
              QString::fromLocal8Bit(QByteArray("\xd0\xa2\xd0\xb5\xd1\x81\xd1\x82")));
    config.section(QStringLiteral("a")).setValue(QStringLiteral("note"), text);
    ASSERT_TRUE(config.save());
    EXPECT_EQ(SystemConfig(path).section(QStringLiteral("a")).value(QStringLiteral("note")), representable);
}

} // namespace
