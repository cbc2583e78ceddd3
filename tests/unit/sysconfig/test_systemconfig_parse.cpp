/*
 * Runs SystemConfig over fixture files and small byte strings and checks the text it writes, the
 * values and sections it reads, and the errors it reports. The round-trip tests put their input in
 * a temporary directory, load it through the constructor, compare toLines() with the expected
 * layout, save, and load the result again. entriesAsRead() gives a second reading of the same
 * bytes, so a change of layout that alters an entry shows up. The value and structure tests open
 * the fixtures in place and do not save. Row tables drive most cases through GoogleTest
 * parameters.
 */
#include "ini_test_util.h"
#include "systemconfig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A real file that is loaded and saved without edits comes back in the
// editor's layout ("key = value", "# comment", indentation in spaces, an
// empty line before a header that follows a key line), given by a hand-made
// ".saved" file, and sssd and Kerberos read exactly the same entries from it.
class GoldenRoundTrip : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GoldenRoundTrip, LoadAndSaveGivesTheLayoutAndKeepsEveryValue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray original = readBytes(iniFixture(GetParam()));
    const QByteArray expected = readBytes(iniFixture(GetParam()) + QStringLiteral(".saved"));
    ASSERT_FALSE(original.isEmpty());
    // The fixture has to differ from its ".saved" twin; otherwise a load and save that changed
    // nothing would pass.
    ASSERT_NE(expected, original);
    const QString path = dir.filePath(QLatin1String(GetParam()));
    // Saving works on this copy, so the fixture itself is not rewritten.
    writeBytes(path, original);

    SystemConfig config(path);
    ASSERT_TRUE(config.lastError().isEmpty()) << config.lastError().toStdString();
    // Checked before save(), so a layout error can be told apart from an error in writing the
    // file.
    EXPECT_EQ(config.toLines(), expected);
    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(entriesAsRead(readBytes(path)), entriesAsRead(original));
    // Loading the saved file must give the same lines again: the layout is a fixed point, and a
    // second save would not move anything.
    EXPECT_EQ(SystemConfig(path).toLines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenRoundTrip, ::testing::Values("sssd.conf", "krb5.conf", "ipa_default.conf"));

struct LayoutCase
{
    const char* name;
    QByteArray text;
    // Expected from toLines() after the first load and again after the saved file is reloaded.
    QByteArray saved;
};

// GoogleTest finds PrintTo() by argument-dependent lookup and prints the case name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class OddBytesRoundTrip : public ::testing::TestWithParam<LayoutCase>
{
};

// Each form is saved in the editor's layout, stays so when loaded and saved
// again, and reads the same to sssd and Kerberos.
TEST_P(OddBytesRoundTrip, SavedInTheLayoutWithTheSameEntries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.conf"));
    writeBytes(path, GetParam().text);
    SystemConfig config(path);
    EXPECT_EQ(config.toLines(), GetParam().saved);
    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    EXPECT_EQ(SystemConfig(path).toLines(), GetParam().saved);
    // Compares the two columns of the row with each other, so a hand-written expectation that
    // changes an entry fails here even if SystemConfig agrees with it.
    EXPECT_EQ(entriesAsRead(GetParam().saved), entriesAsRead(GetParam().text));
}

// Key lines are rewritten and other lines mostly kept: a leading tab before "x = 1" becomes four
// spaces, while the line with two tabs and "}" stays as it is. The first equals sign splits a
// line, so "base=dc=x" becomes "base = dc=x". The NUL case passes the length 15 (4 for the header
// line, 5 for "x = 1", the NUL, 5 for the tail) because a QByteArray built from a plain literal
// would stop at the NUL. The name of each row becomes part of the test name, so it must be unique
// and hold letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddBytesRoundTrip,
    ::testing::Values(
        LayoutCase{"empty", QByteArray(), QByteArray()},
        LayoutCase{"header_only", "[a]", "[a]\n"},
        LayoutCase{"crlf", "[a]\r\nx = 1\r\n\r\n# c\r\n", "[a]\nx = 1\n\n# c\n"},
        LayoutCase{"no_final_newline", "[a]\nx = 1", "[a]\nx = 1\n"},
        LayoutCase{"header_trailer_and_indent", "  [a] comment\nx=1\n", "[a]\nx = 1\n"},
        LayoutCase{"final_section_marker_kept", "[libdefaults]* \n\tx = 1\n", "[libdefaults]*\n    x = 1\n"},
        LayoutCase{"empty_line_before_next_header", "[a]\nx = 1\n[b]\n# y = 2\n[c]\n",
                   "[a]\nx = 1\n\n[b]\n# y = 2\n\n[c]\n"},
        LayoutCase{"comment_forms", "#text\n#\n   # text\n# text\n", "# text\n# \n# text\n# text\n"},
        LayoutCase{"commented_key_lines", "# key = value\n#key=value\n#\tk = v\n",
                   "# key = value\n# key = value\n#     k = v\n"},
        LayoutCase{"tabs_and_spaces", "\tx = 1 \t\n  y=2\n\t\t}\n", "    x = 1\n  y = 2\n\t\t}\n"},
        LayoutCase{"value_with_equals_and_hash", "base=dc=x,dc=y # not a comment\n",
                   "base = dc=x,dc=y # not a comment\n"},
        LayoutCase{"bare_and_empty_keys_kept", "[a]\nkey=\nflag\n=v\nEXAMPLE.COM =\n",
                   "[a]\nkey=\nflag\n=v\nEXAMPLE.COM =\n"},
        LayoutCase{"nul_byte_ends_the_line", QByteArray("[a]\nx = 1\0tail\n", 15), "[a]\nx = 1\n"},
        LayoutCase{"eight_bit", "# \xcf\xf0\xe8\n\xcf\xf0=\xd2\xe5 \n", "# \xcf\xf0\xe8\n\xcf\xf0 = \xd2\xe5\n"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

struct ReadCase
{
    const char* file;
    const char* section;
    const char* key;
    // Counts from zero among lines with the same key: for "kdc", 1 gives the second server and 2,
    // past the end, gives an empty string. -1 gives an empty string too.
    int index;
    // Chooses which lines count. For the commented "pkinit_anchors", 0 finds nothing, 1 and 2 find
    // the value, and the out-of-range 3 finds nothing.
    int filter;
    const char* expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.file << " [" << c.section << "] " << c.key << " " << c.index << "/" << c.filter;
}

class FixtureValues : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(FixtureValues, ReadAsSssdOrKerberosWould)
{
    const ReadCase& c = GetParam();
    const SystemConfig config(iniFixture(c.file));
    // Asserted first because some rows expect an empty string, which a misspelt section name could
    // also produce.
    ASSERT_TRUE(config.hasSection(QString::fromUtf8(c.section)));
    EXPECT_EQ(config.section(QString::fromUtf8(c.section)).value(QString::fromUtf8(c.key), c.index, c.filter),
              QString::fromUtf8(c.expected));
}

// Realm blocks are not parsed as nested structures: the key "EXAMPLE.COM" has the value "{", and
// the "kdc" lines inside the braces are plain keys of the "realms" section.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureValues,
    ::testing::Values(
        ReadCase{"krb5.conf", "libdefaults", "default_realm", 0, 0, "EXAMPLE.COM"},
        ReadCase{"krb5.conf", "libdefaults", "default_ccache_name", 0, 0, "KEYRING:persistent:%{uid}"},
        ReadCase{"krb5.conf", "libdefaults", "pkinit_anchors", 0, 1, "FILE:/etc/pki/tls/certs/ca-bundle.crt"},
        ReadCase{"krb5.conf", "libdefaults", "pkinit_anchors", 0, 0, ""},
        ReadCase{"krb5.conf", "libdefaults", "pkinit_anchors", 0, 2, "FILE:/etc/pki/tls/certs/ca-bundle.crt"},
        ReadCase{"krb5.conf", "libdefaults", "pkinit_anchors", 0, 3, ""},
        ReadCase{"krb5.conf", "libdefaults", "rdns", -1, 0, ""},
        ReadCase{"krb5.conf", "realms", "EXAMPLE.COM", 0, 0, "{"},
        ReadCase{"krb5.conf", "realms", "kdc", 1, 0, "dc2.example.com"},
        ReadCase{"krb5.conf", "realms", "kdc", 2, 0, ""},
        ReadCase{"krb5.conf", "realms", "auth_to_local", 0, 0, "RULE:[1:$1@$0](^.*@EXAMPLE\\.COM$)s/@EXAMPLE\\.COM$//"},
        ReadCase{"krb5.conf", "domain_realm", ".example.com", 0, 0, "EXAMPLE.COM"},
        ReadCase{"sssd.conf", "domain/example.com", "ldap_search_base", 0, 0, "dc=example,dc=com"},
        ReadCase{"sssd.conf", "domain/example.com", "realmd_tags", 0, 0, "manages-system joined-with-adcli"},
        ReadCase{"sssd.conf", "domain/example.com", "ldap_user_search_base", 0, 0,
                 "ou=Staff,dc=example,dc=com?subtree?(objectClass=user)"},
        ReadCase{"sssd.conf", "domain/example.com", "ad_gpo_access_control", 0, 1, "enforcing"},
        ReadCase{"sssd.conf", "pam", "p11_uri", 0, 1, "PKCS11:model=Other"},
        ReadCase{"sssd.conf", "pam", "pam_verbosity", 0, 0, "2"},
        ReadCase{"sssd.conf", "sssd", "services", 0, 0, "nss, pam"},
        ReadCase{"ipa_default.conf", "global", "realm", 0, 0, "IPA.EXAMPLE.COM"},
        ReadCase{"ipa_default.conf", "global", "xmlrpc_uri", 0, 0, "https://ipa1.ipa.example.com/ipa/xml"}));

struct StructureCase
{
    const char* file;
    QStringList sections;
};

void PrintTo(const StructureCase& c, std::ostream* os)
{
    *os << c.file;
}

class FixtureStructure : public ::testing::TestWithParam<StructureCase>
{
};

TEST_P(FixtureStructure, SectionsInFileOrder)
{
    const SystemConfig config(iniFixture(GetParam().file));
    EXPECT_EQ(config.sectionNames(), GetParam().sections);
}

// Each list starts with the unnamed section that precedes the first header, so code that walks
// sectionNames() has to accept an empty name.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureStructure,
    ::testing::Values(
        StructureCase{"krb5.conf", {"", "logging", "libdefaults", "realms", "domain_realm"}},
        StructureCase{"sssd.conf", {"", "sssd", "domain/example.com", "pam", "nss"}},
        StructureCase{"ipa_default.conf", {"", "global"}}));

TEST(SystemConfigParse, IndentationIsTheMedianOfActiveKeyLines)
{
    const SystemConfig config(iniFixture("krb5.conf"));
    EXPECT_EQ(config.section(QStringLiteral("logging")).indent(), 4);
    EXPECT_EQ(config.section(QStringLiteral("libdefaults")).indent(), 4); // tabs count four
    // A median ignores the one outlier: the mean of these six would be about 7.3 and the minimum
    // 4.
    EXPECT_EQ(config.section(QStringLiteral("realms")).indent(), 8);      // 4 8 8 8 8 8
    EXPECT_EQ(config.section(QString()).indent(), 0);                     // no key lines
}

TEST(SystemConfigParse, KeysListTheLinesThatPassTheFilter)
{
    const SystemConfig config(iniFixture("sssd.conf"));
    const SystemConfigSection pam = config.section(QStringLiteral("pam"));
    // The last name is empty, so a caller cannot take each entry of keys() for a real key.
    EXPECT_EQ(pam.keys(ActiveValues), (QStringList{"pam_cert_auth", "pam_verbosity", ""}));
    EXPECT_EQ(pam.keys(CommentedValues), QStringList{"p11_uri"});
    EXPECT_TRUE(pam.hasKey(QStringLiteral("p11_uri"), true));
    EXPECT_FALSE(pam.hasKey(QStringLiteral("p11_uri"), false));
    // sssd.conf has no "realms" section; asking for it still yields an object, and that object
    // counts zero keys.
    EXPECT_EQ(config.section(QStringLiteral("realms")).count(QStringLiteral("kdc")), 0);
}

TEST(SystemConfigParse, MissingFileLeavesAnEmptyModelAndTheText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent.conf"));
    SystemConfig config(path);
    EXPECT_EQ(config.lastError(), QStringLiteral("Файл %1 не существует").arg(path));
    // Not even the unnamed section exists here, unlike after a successful load.
    EXPECT_TRUE(config.sectionNames().isEmpty());
    EXPECT_EQ(config.path(), path);
    // A later save creates the file.
    config.addSection(QStringLiteral("a")).setValue(QStringLiteral("x"), QStringLiteral("1"));
    // The error left by the failed load does not block saving.
    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    EXPECT_EQ(readBytes(path), QByteArray("[a]\nx = 1\n"));
}

TEST(SystemConfigParse, UnreadableFileReportsTheOpenError)
{
    QTemporaryDir dir;
    SystemConfig config(dir.path()); // a directory cannot be read as a file
    // The directory exists, so the failure comes from opening it and not from the existence check.
    // Only the start is compared, since the text after it depends on the system.
    EXPECT_TRUE(config.lastError().startsWith(QStringLiteral("Не удалось открыть файл %1 для чтения. ").arg(dir.path())))
        << config.lastError().toStdString();
    EXPECT_TRUE(config.sectionNames().isEmpty());
}

} // namespace
