/*
 * Checks what edits through SystemConfig and its section handles do to the text of an INI file.
 * One table runs a small edit on a short input and compares the complete output, then saves and
 * loads it again. A second table edits copies of fixture files and compares the keys that were not
 * touched, active and commented, before and after. The remaining tests cover exact output for
 * krb5.conf, the warning about an empty value and the message for a missing section. Section
 * handles work on the config's own lines, so an edit needs no step to put the section back.
 */
#include "ini_test_util.h"
#include "logger.h"
#include "syslog_capture.h"
#include "systemconfig.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kA = QStringLiteral("a");
const QString kK = QStringLiteral("k");
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");

// One row of the table. The edit may hold expectations of its own, for results such as a return
// value that the final text can't show, and expected is the complete file, not a fragment.
struct EditCase
{
    const char* name;
    QByteArray input;
    std::function<void(SystemConfig&)> edit;
    QByteArray expected;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of EditCase. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class Edits : public ::testing::TestWithParam<EditCase>
{
};

// Each edit gives exactly the expected file, and the result is stable: it
// loads back to the same model and saves to the same bytes.
TEST_P(Edits, GiveExactlyTheExpectedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edit.conf"));
    writeBytes(path, GetParam().input);
    SystemConfig config(path);
    GetParam().edit(config);
    // Compared before saving, so that a wrong edit is told apart from a wrong write or load.
    EXPECT_EQ(config.toLines(), GetParam().expected);

    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    SystemConfig reloaded(path);
    EXPECT_EQ(reloaded.toLines(), GetParam().expected);
}

// The name becomes part of the test's name, so each row needs a unique one made of letters, digits
// and underscores only.
std::string caseName(const ::testing::TestParamInfo<EditCase>& info)
{
    return info.param.name;
}

// A line that is set is rewritten as "key = value", with a tab of indent turned into four spaces.
// A new key goes after the last active key line, before trailing blanks and comments; with no
// active key it goes to the end of the section. That is why commented values land in reverse: each
// is put straight after x, ahead of the one before. The indent is the element at count/2 of the
// sorted indents: 0, 4, 4, 8 gives 4, and 2, 8 gives 8. Uncommenting drops the '#' and one space,
// so "#    k" keeps three.
INSTANTIATE_TEST_SUITE_P(
    SectionOperations, Edits,
    ::testing::Values(
        EditCase{"set_existing", "[a]\nx = 1\ny = 2\n",
                 [](SystemConfig& c) { c.section(kA).setValue(kX, "5"); }, "[a]\nx = 5\ny = 2\n"},
        EditCase{"set_same_value", "[a]\nx=1\n",
                 [](SystemConfig& c) { c.section(kA).setValue(kX, "1"); }, "[a]\nx = 1\n"},
        EditCase{"set_keeps_tab_indent_as_spaces", "[a]\n\tx=1 \n",
                 [](SystemConfig& c) { c.section(kA).setValue(kX, "2"); }, "[a]\n    x = 2\n"},
        EditCase{"set_second_duplicate", "[a]\nk = 1\nk = 2\n",
                 [](SystemConfig& c) { c.section(kA).setValue(kK, "9", 1); }, "[a]\nk = 1\nk = 9\n"},
        EditCase{"insert_before_trailing_blank_and_comment", "[a]\nx = 1\n\n# tail\n[b]\n",
                 [](SystemConfig& c) { c.section(kA).setValue(kY, "2"); }, "[a]\nx = 1\ny = 2\n\n# tail\n[b]\n"},
        EditCase{"set_when_only_commented_adds_active_line", "[a]\nx = 1\n# y = old\n",
                 [](SystemConfig& c) { c.section(kA).setValue(kY, "new"); }, "[a]\nx = 1\ny = new\n# y = old\n"},
        EditCase{"set_negative_index_replaces_active_lines", "[a]\nk = 1\nk = 2\n# k = 3\n",
                 [](SystemConfig& c) { c.section(kA).setValue(kK, "9", -1); }, "[a]\n# k = 3\nk = 9\n"},
        EditCase{"set_values_replaces_every_line", "[libdefaults]\n    pkinit_kdc_hostname = old\n    rdns = false\n",
                 [](SystemConfig& c) {
                     // The old line is removed first and the new ones are added after the last
                     // remaining key, so the key moves from above rdns to below it. Each value
                     // gets a line of its own, in the order given.
                     c.section("libdefaults").setValues("pkinit_kdc_hostname", {"dc1", "dc2"});
                 },
                 "[libdefaults]\n    rdns = false\n    pkinit_kdc_hostname = dc1\n    pkinit_kdc_hostname = dc2\n"},
        EditCase{"set_values_commented_land_in_reverse", "[a]\nx = 1\n",
                 [](SystemConfig& c) { c.section(kA).setValues(kK, {"1", "2"}, CommentedValues); },
                 "[a]\nx = 1\n# k = 2\n# k = 1\n"},
        EditCase{"remove_active", "[a]\nk = 1\n# k = 2\nk = 3\n",
                 [](SystemConfig& c) { c.section(kA).removeValues(kK, -1, ActiveValues); }, "[a]\n# k = 2\n"},
        EditCase{"remove_commented", "[a]\nk = 1\n# k = 2\nk = 3\n",
                 [](SystemConfig& c) { c.section(kA).removeValues(kK, -1, CommentedValues); }, "[a]\nk = 1\nk = 3\n"},
        EditCase{"remove_all_states", "[a]\nk = 1\n# k = 2\nk = 3\n",
                 [](SystemConfig& c) { c.section(kA).removeValues(kK, -1, AllValues); }, "[a]\n"},
        EditCase{"remove_one_by_index", "[a]\nk = 1\n# k = 2\nk = 3\n",
                 [](SystemConfig& c) { c.section(kA).removeValues(kK, 1, ActiveValues); }, "[a]\nk = 1\n# k = 2\n"},
        EditCase{"remove_unknown_filter_matches_nothing", "[a]\nk = 1\n# k = 2\n",
                 [](SystemConfig& c) { c.section(kA).removeValues(kK, -1, 7); }, "[a]\nk = 1\n# k = 2\n"},
        EditCase{"comment_out_first", "[pam]\np11_uri = PKCS11:model=X\np11_uri = Y\n",
                 [](SystemConfig& c) { EXPECT_TRUE(c.section("pam").commentOut("p11_uri", 0)); },
                 "[pam]\n# p11_uri = PKCS11:model=X\np11_uri = Y\n"},
        EditCase{"comment_out_missing_index", "[a]\nk = 1\n",
                 [](SystemConfig& c) { EXPECT_FALSE(c.section(kA).commentOut(kK, 1)); }, "[a]\nk = 1\n"},
        EditCase{"uncomment_all_keeps_indent", "[a]\n#k = 1\n#    k = 2\n",
                 [](SystemConfig& c) { EXPECT_TRUE(c.section(kA).uncomment(kK, -1)); }, "[a]\nk = 1\n   k = 2\n"},
        EditCase{"missing_section_changes_nothing", "[a]\nx = 1\n",
                 [](SystemConfig& c) {
                     // Index 1 asks for a second [a], but there is only index 0. The handle that
                     // comes back is a placeholder: writes to it never reach the file and reads
                     // give an empty string, so callers who need to know must ask isPlaceholder().
                     SystemConfigSection s = c.section(kA, 1);
                     s.setValue(kX, "2");
                     s.appendComment("c");
                     EXPECT_EQ(s.value(kX), QString());
                     EXPECT_TRUE(s.isPlaceholder());
                 },
                 "[a]\nx = 1\n"},
        EditCase{"add_section_after_key_line_separates", "[a]\nx = 1",
                 [](SystemConfig& c) { c.addSection("b").setValue(kY, "2"); }, "[a]\nx = 1\n\n[b]\ny = 2\n"},
        EditCase{"key_added_last_before_a_header_gets_the_empty_line", "[a]\n# c\n[b]\n",
                 [](SystemConfig& c) { c.section(kA).setValue(kY, "2"); }, "[a]\n# c\ny = 2\n\n[b]\n"},
        EditCase{"add_section_after_blank_line", "[a]\nx = 1\n\n",
                 [](SystemConfig& c) { c.addSection("b").setValue(kY, "2"); }, "[a]\nx = 1\n\n[b]\ny = 2\n"},
        EditCase{"remove_every_section_of_a_name", "[a]\nx = 1\n[b]\ny = 2\n[a]\nz = 3\n",
                 [](SystemConfig& c) { c.removeSection(kA); }, "[b]\ny = 2\n\n"},
        EditCase{"remove_second_section_of_a_name", "[a]\nx = 1\n[b]\ny = 2\n[a]\nz = 3\n",
                 [](SystemConfig& c) { c.removeSection(kA, 1); }, "[a]\nx = 1\n\n[b]\ny = 2\n\n"},
        EditCase{"edit_duplicated_section", "[a]\nx = 1\n[b]\ny = 2\n[a]\nz = 3\n",
                 [](SystemConfig& c) { c.section(kA, 1).setValue("z", "4"); },
                 "[a]\nx = 1\n\n[b]\ny = 2\n\n[a]\nz = 4\n"},
        EditCase{"empty_value_keeps_equals", "[a]\nx = 1\n",
                 [](SystemConfig& c) { c.section(kA).setValue(kX, ""); }, "[a]\nx = \n"},
        EditCase{"new_line_takes_median_indent", "[a]\nw = 0\n    x = 1\n    y = 2\n        z = 3\n",
                 [](SystemConfig& c) { c.section(kA).setValue("n", "v"); },
                 "[a]\nw = 0\n    x = 1\n    y = 2\n        z = 3\n    n = v\n"},
        EditCase{"median_of_even_count_is_the_upper", "[a]\n  x = 1\n        y = 2\n",
                 [](SystemConfig& c) { c.section(kA).setValue("n", "v"); },
                 "[a]\n  x = 1\n        y = 2\n        n = v\n"},
        EditCase{"explicit_indent", "[a]\n    x = 1\n",
                 [](SystemConfig& c) { c.section(kA).insertValue("n", "v", false, 0); }, "[a]\n    x = 1\nn = v\n"},
        EditCase{"key_ends_at_first_equals", "[d]\nldap_search_base=dc=example,dc=com\n",
                 [](SystemConfig& c) {
                     // Only the first '=' separates key from value. The later ones belong to the
                     // value and are written back without quoting.
                     EXPECT_EQ(c.section("d").value("ldap_search_base"), QStringLiteral("dc=example,dc=com"));
                     c.section("d").setValue("ldap_search_base", "dc=other,dc=com");
                 },
                 "[d]\nldap_search_base = dc=other,dc=com\n"},
        EditCase{"unsafe_edits_rejected", "[a]\nx = 1\n",
                 [](SystemConfig& c) {
                     SystemConfigSection s = c.section(kA);
                     // A line break in a value would turn the rest into a line of its own, here a
                     // new section header, so the call is refused and x stays 1.
                     s.setValue(kX, "1\n[evil]");
                     // Written out, this would read back as key "a" with the value "b = 1",
                     // because a key ends at the first '='.
                     s.setValue("a=b", "1");
                     s.setValue("two words", "1");
                     // A key in brackets would be taken for a section header on the next load.
                     s.setValue("[sec]", "1");
                     s.setValue("", "1");
                     // The list is accepted or refused as a whole: the carriage return in the
                     // second value keeps "ok" out of the file too.
                     s.setValues(kY, {"ok", "bad\r"});
                     // The text after the break would have no '#' and so would become an active
                     // line.
                     s.appendComment("line\nbreak");
                 },
                 "[a]\nx = 1\n"},
        EditCase{"unnamed_leading_section", "x = 1\n[a]\n",
                 [](SystemConfig& c) { c.section(QString()).setValue(kY, "2"); }, "x = 1\ny = 2\n\n[a]\n"},
        EditCase{"line_operations", "[a]\nx = 1\n",
                 [](SystemConfig& c) {
                     SystemConfigSection s = c.section(kA);
                     // Positions count the lines below the header from 0, so this goes above "x =
                     // 1". The empty line at 1 then falls between the comment and x.
                     s.insertComment(0, "top");
                     s.insertEmptyLine(1);
                     // The last two arguments are the commented state and the indent. The indent
                     // follows the "# " mark, so 2 gives three spaces between '#' and k.
                     s.appendLine(kK, "v", true, 2);
                     s.appendEmptyLine();
                     s.appendComment("end");
                     // The section has six lines by now. A position far beyond the end is ignored,
                     // neither clamped to the end nor filled up with empty lines.
                     s.insertLine(99, kK, "ignored");
                 },
                 "[a]\n# top\n\nx = 1\n#   k = v\n\n# end\n"},
        EditCase{"handles_share_lines_and_see_removal", "[a]\nx = 1\n[b]\n",
                 [](SystemConfig& c) {
                     // The handle is taken before the removal and used after it. It has to stay
                     // usable and show an empty section, not the lines it had when it was taken.
                     const SystemConfigSection held = c.section(kA);
                     c.removeSection(kA);
                     EXPECT_EQ(held.lineCount(), 0);
                     EXPECT_FALSE(c.hasSection(kA));
                 },
                 "[b]\n"}),
    caseName);

// What the network logon set-up does to a real sssd.conf and krb5.conf:
// the keys it sets read back, and every other value that sssd or Kerberos
// reads is unchanged.
struct RealEditCase
{
    // The name of a file in the fixture folder, the edit, and the keys left out of the comparison.
    // A key in touchedKeys is skipped in every section, so list only keys that the edit really
    // changes.
    const char* file;
    std::function<void(SystemConfig&)> edit;
    QStringList touchedKeys;
};

void PrintTo(const RealEditCase& c, std::ostream* os)
{
    *os << c.file;
}

class RealFileEdits : public ::testing::TestWithParam<RealEditCase>
{
};

TEST_P(RealFileEdits, OtherValuesUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("real.conf"));
    // The fixture is copied into a temporary folder, so saving never changes the file in the
    // source tree.
    writeBytes(path, readBytes(iniFixture(GetParam().file)));
    // A second model of the same file, loaded before the save and never edited, serves as the
    // record of the old state.
    const SystemConfig before(path);
    SystemConfig config(path);
    GetParam().edit(config);
    ASSERT_TRUE(config.save());
    const SystemConfig after(path);

    // Old sections must keep their names and order, repeats included. New ones may only follow at
    // the end, so just the leading part of the new list is compared.
    ASSERT_EQ(after.sectionNames().mid(0, before.sectionNames().size()), before.sectionNames());
    for (int i = 0; i < before.sectionNames().size(); ++i) {
        const QString name = before.sectionNames().at(i);
        // Section names may repeat, so the index is the number of equal names before this one.
        // With the names a, b, a the third entry gets index 1, the second [a].
        const int index = before.sectionNames().mid(0, i).count(name);
        const SystemConfigSection was = before.section(name, index);
        const SystemConfigSection now = after.section(name, index);
        for (const QString& key : was.keys(AllValues)) {
            if (key.isEmpty() || GetParam().touchedKeys.contains(key))
                continue;
            // Whole lists are compared, so for a repeated key the number and order of its values
            // count too. Active and commented values are checked apart, which shows a line that
            // changed state.
            EXPECT_EQ(now.values(key, ActiveValues), was.values(key, ActiveValues)) << key.toStdString();
            EXPECT_EQ(now.values(key, CommentedValues), was.values(key, CommentedValues)) << key.toStdString();
        }
    }
}

// No name function is given, so the cases are numbered 0 and 1, and the printed parameter tells
// which file failed.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealFileEdits,
    ::testing::Values(
        RealEditCase{"sssd.conf",
                     [](SystemConfig& c) {
                         SystemConfigSection domain = c.section("domain/example.com");
                         domain.setValue("enumerate", "False");
                         domain.setValue("krb5_auth_timeout", "120");
                         c.section("sssd").setValue("services", "nss, pam, ifp");
                         SystemConfigSection pam = c.section("pam");
                         // Clearing both active and commented lines leaves the value set next as
                         // the only p11_uri. Index 0 then surely means that line, both for
                         // commentOut() and for the commented value read back below.
                         pam.removeValues("p11_uri", -1, AllValues);
                         pam.setValue("p11_uri", "PKCS11:model=Orvane%20Lumen");
                         pam.commentOut("p11_uri", 0);
                         // addSection() returns the handle of the new section, so the first key
                         // can be set in the same statement. The value has an '=' and brackets of
                         // its own, which must not be taken for syntax.
                         c.addSection("certmap/example.com/nt_principal").setValue("maprule", "(|(a={b}))");
                         // Checked inside the edit, because p11_uri is a touched key and the
                         // general comparison passes over it.
                         EXPECT_EQ(c.section("pam").value("p11_uri", 0, CommentedValues),
                                   QStringLiteral("PKCS11:model=Orvane%20Lumen"));
                     },
                     {"enumerate", "krb5_auth_timeout", "services", "p11_uri", "maprule"}},
        RealEditCase{"krb5.conf",
                     [](SystemConfig& c) {
                         SystemConfigSection lib = c.section("libdefaults");
                         lib.setValue("pkinit_anchors", "FILE:/etc/sssd/pki/sssd_auth_ca_db.pem");
                         lib.setValue("default_ccache_name", "FILE:/tmp/krb5cc_%{uid}");
                         lib.setValues("pkinit_kdc_hostname", {"dc1.example.com", "dc2.example.com"});
                         lib.setValue("default_tgs_enctypes", "aes256-cts-hmac-sha1-96 aes128-cts-hmac-sha1-96 x");
                     },
                     {"pkinit_anchors", "default_ccache_name", "pkinit_kdc_hostname", "default_tgs_enctypes"}}));

// The table's tests are registered as Fixtures/RealFileEdits, so this plain suite can share the
// name without a clash.
TEST(RealFileEdits, Krb5EditTouchesOnlyItsLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("krb5.conf"));
    // The edits are made to krb5.conf, but the expected text is built from krb5.conf.saved. Apart
    // from the two edited places, the model must write exactly that text.
    const QByteArray original = readBytes(iniFixture("krb5.conf.saved"));
    writeBytes(path, readBytes(iniFixture("krb5.conf")));
    SystemConfig config(path);
    SystemConfigSection lib = config.section(QStringLiteral("libdefaults"));
    lib.setValue(QStringLiteral("default_ccache_name"), QStringLiteral("FILE:/tmp/krb5cc_%{uid}"));
    lib.setValue(QStringLiteral("pkinit_eku_checking"), QStringLiteral("kpServerAuth"));

    QByteArray expected = original;
    expected.replace("    default_ccache_name = KEYRING:persistent:%{uid}\n",
                     "    default_ccache_name = FILE:/tmp/krb5cc_%{uid}\n");
    // The new key is expected after the last key of [libdefaults], ahead of the empty line before
    // [realms], with the four spaces of its neighbours.
    expected.replace("aes128-cts-hmac-sha1-96\n\n[realms]",
                     "aes128-cts-hmac-sha1-96\n    pkinit_eku_checking = kpServerAuth\n\n[realms]");
    // replace() changes nothing and reports nothing when its pattern is not found. This check
    // stops the test if neither pattern matched the fixture.
    ASSERT_NE(expected, original);
    EXPECT_EQ(config.toLines(), expected);
}

// sssd and Kerberos reject a bare key, so an empty value keeps its '=' (and
// loses its indentation); the log says which key of which file it was.
TEST(SystemConfigSection, EmptyValueIsWrittenWithTheEqualsSignAndAWarning)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sssd.conf"));
    writeBytes(path, "[a]\n    x = 1\n    y = 2\n");
    SystemConfig config(path);
    config.section(kA).setValue(kX, QString());

    // Capturing starts after the edit, so the one record counted below was written while saving.
    SyslogCapture capture;
    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    EXPECT_EQ(readBytes(path), QByteArray("[a]\nx = \n    y = 2\n"));
    const QList<QPair<int, QByteArray>> records = capture.records();
    ASSERT_EQ(records.size(), 1);
    // The low three bits of a syslog priority are the severity and the higher bits the facility,
    // so the mask leaves the level alone.
    EXPECT_EQ(records[0].first & 7, static_cast<int>(LogWarning));
    EXPECT_EQ(records[0].second, QStringLiteral("[WARN]: Пустое значение ключа x в файле %1").arg(path).toUtf8());

    // Read back, the line holds no key; saving it again warns no more.
    capture.clear();
    SystemConfig reloaded(path);
    EXPECT_FALSE(reloaded.section(kA).hasKey(kX, true));
    // Although x no longer counts as a key, its line is kept and written out with the same bytes.
    EXPECT_EQ(reloaded.toLines(), readBytes(path));
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST(SystemConfigSection, MissingSectionLogsOneCriticalMessage)
{
    // A Qt message handler is a plain function pointer, so the lambda can't capture a local list.
    // A static one can be used without capture, but keeps its contents between runs and is cleared
    // first.
    static QList<QPair<QtMsgType, QString>> messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) { messages.append({type, text}); });
    const SystemConfig config(iniFixture("sssd.conf"));
    const SystemConfigSection missing = config.section(QStringLiteral("pam"), 1);
    // The earlier handler is put back before the checks, so only messages from loading and from
    // the section() call are counted.
    qInstallMessageHandler(previous);

    EXPECT_TRUE(missing.isPlaceholder());
    EXPECT_EQ(missing.count(QStringLiteral("pam_verbosity")), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, QtCriticalMsg);
    EXPECT_EQ(messages[0].second, QStringLiteral("SystemConfig::section: Can not find section \"pam\" with index 1"));
}

} // namespace
