// The profile list read from a stand-in token: rows in token order with each
// user's policy from the local policy groups (a local user of this host in
// neither group is put into both, as the logon services need), policy changes through the group commands, the row questions of
// the profile screen and the failures it reports.

#include "commondata.h"
#include "controller_fixture.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "profile_controller.h"
#include "profile_table_controller.h"
#include "profile_table_model.h"
#include "token.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <map>
#include <string>

namespace {

// Each test gets its own model and controllers. The tests write profiles to the token first, then
// call updateModel() and ask the controller or the model about the rows.
class ProfileList : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // Profiles written with this name count as profiles of this computer. Any other host name
        // makes the controller leave the user's groups out of the policy.
        m_localHost = m_profiles.getLocalHostNameWithoutDomain();
    }

    // The Token object lives only for this call, so it is destroyed before the controller reads
    // the profiles. A returned id of 0 means that creation failed. The assertion then ends this
    // helper only, and the calling test runs on with a profile missing.
    void writeProfile(const QString& user, const QString& host, bool autoPassword = false)
    {
        Token token(kTokenPin, m_slot);
        ASSERT_NE(token.createProfile(user, host, QStringLiteral("Profile-Pass-2024x"), autoPassword), 0u);
    }

    QString cell(int row, int role) const { return m_model.data(m_model.index(row, 0), role).toString(); }

    ProfileController m_profiles;
    ProfileTableModel m_model;
    // The controller holds pointers to the two members above. Declared last, it is built after
    // them and destroyed before them.
    ProfileTableController m_controller{ &m_model, &m_profiles };
    QString m_localHost;
};

// Four users cover the combinations of the two policy groups, and two more profiles name another
// host. The test checks the policy each row shows and also which users' groups the reading may
// change: only those of plneither.
TEST_F(ProfileList, EachUserShowsThePolicyOfItsGroupsAndAUserInNeitherGroupIsPutIntoBoth)
{
    struct Case {
        const char* user;
        const char* groups;
        int policy;
    };
    // The order counts: rows follow the order in which profiles were written, so cases[row] holds
    // the expected values for rows 0 to 3.
    const Case cases[] = {
        { "plpinonly", "qz_local_pin", GlobalVals::PinOnlyPolicy },
        { "plpassonly", "qz_local_pass", GlobalVals::PasswordOnlyPolicy },
        { "plboth", "qz_local_pin,qz_local_pass", GlobalVals::PasswordAndPinPolicy },
        { "plneither", "", GlobalVals::PasswordAndPinPolicy },
    };
    for (const Case& c : cases) {
        addUser(QString::fromLatin1(c.user), QStringLiteral("Acc-Pass-2024x"));
        // An empty group list skips usermod, which would reject an empty name. This leaves
        // plneither in neither policy group.
        if (*c.groups)
            shell(QStringLiteral("usermod -a -G %1 %2").arg(QString::fromLatin1(c.groups), QString::fromLatin1(c.user)));
        writeProfile(QString::fromLatin1(c.user), m_localHost);
    }
    // A profile for another computer gets "either factor" whatever its
    // user's groups on this one.
    writeProfile(QStringLiteral("plpinonly"), QStringLiteral("OTHER-HOST"), true);
    // A user in neither group with a profile for another computer only: the
    // groups on this one are left alone.
    addUser(QStringLiteral("plelsewhere"), QStringLiteral("Acc-Pass-2024x"));
    writeProfile(QStringLiteral("plelsewhere"), QStringLiteral("OTHER-HOST"));
    // A snapshot of the groups before the first read. The user plneither is left out because its
    // groups are meant to change.
    std::map<std::string, QStringList> before;
    for (const char* user : { "plpinonly", "plpassonly", "plboth", "plelsewhere" })
        before[user] = groupsOf(QString::fromLatin1(user));

    QSignalSpy started(&m_controller, &ProfileTableController::startUpdateProcess);
    QSignalSpy finished(&m_controller, &ProfileTableController::finishUpdateProcess);
    QSignalSpy failed(&m_controller, &ProfileTableController::updateError);
    m_controller.updateModel();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    // The streamed text is evaluated only when the assertion fails, so failed.at(0) is not reached
    // while the spy is empty.
    ASSERT_EQ(failed.count(), 0) << failed.at(0).at(0).toString().toStdString();

    // Four profiles from the table of cases plus the two for OTHER-HOST.
    ASSERT_EQ(m_model.rowCount(), 6);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(cases[row].user);
        EXPECT_EQ(cell(row, ProfileTableModel::UserRole), QString::fromLatin1(cases[row].user));
        EXPECT_EQ(cell(row, ProfileTableModel::HostRole), m_localHost);
        EXPECT_EQ(m_controller.getPolicyByRow(row), cases[row].policy);
        EXPECT_EQ(m_controller.getProfileDetails(row).value(QStringLiteral("policy")).toInt(), cases[row].policy);
    }
    // Row 4 is the second profile of plpinonly. Row 0 gives PinOnlyPolicy for the same user, and
    // here the differing host turns the answer into PasswordAndPinPolicy.
    EXPECT_EQ(m_controller.getHostByRow(4), QStringLiteral("OTHER-HOST"));
    EXPECT_EQ(m_controller.getPolicyByRow(4), GlobalVals::PasswordAndPinPolicy);
    EXPECT_TRUE(m_controller.getProfileDetails(4).value(QStringLiteral("autoPass")).toBool());
    EXPECT_EQ(m_controller.getPolicyByRow(5), GlobalVals::PasswordAndPinPolicy);
    // The list kept in GlobalVals has to match the table in size, since the update fills both.
    EXPECT_EQ(GlobalVals::instance()->profiles().size(), 6);

    const QStringList neither = groupsOf(QStringLiteral("plneither"));
    EXPECT_TRUE(neither.contains(QStringLiteral("qz_local_pin"))) << neither.join(' ').toStdString();
    EXPECT_TRUE(neither.contains(QStringLiteral("qz_local_pass"))) << neither.join(' ').toStdString();
    for (const auto& [user, groups] : before)
        EXPECT_EQ(groupsOf(QString::fromStdString(user)), groups) << user << " was changed by reading";

    // The repaired user now reads as a member of both, without another change.
    m_controller.updateModel();
    EXPECT_EQ(m_controller.getPolicyByRow(3), GlobalVals::PasswordAndPinPolicy);
    EXPECT_EQ(groupsOf(QStringLiteral("plneither")), neither);

    // Out of the table.
    EXPECT_EQ(m_controller.getPolicyByRow(6), -1);
    // Six rows end at index 5, so 6 is the first row past the end and -1 lies before the start.
    // Each question has its own empty answer: -1 for the policy, an empty string for the host and
    // an id of -1 in the details.
    EXPECT_EQ(m_controller.getHostByRow(-1), QString());
    EXPECT_EQ(m_controller.getProfileDetails(9).value(QStringLiteral("id")).toInt(), -1);
}

// setCurrentProfile() takes a row number while getCurrentProfile() returns the profile id of that
// row. Mixing up the two would select the wrong profile, so the id is read from the model and
// compared.
TEST_F(ProfileList, CurrentProfileFollowsTheRowsProfileId)
{
    addUser(QStringLiteral("plcurrent"), QStringLiteral("Acc-Pass-2024x"));
    writeProfile(QStringLiteral("plcurrent"), m_localHost);
    m_controller.updateModel();
    ASSERT_EQ(m_model.rowCount(), 1);

    m_controller.setCurrentProfile(0);
    const int id = m_model.data(m_model.index(0, 0), ProfileTableModel::ProfileIdRole).toInt();
    EXPECT_EQ(m_controller.getCurrentProfile(), id);
    EXPECT_EQ(m_controller.getCurrentProfileUserName(), QStringLiteral("plcurrent"));

    // Row -1 clears the selection: the id becomes -1 and the user name empty, with no trace of the
    // row chosen before.
    m_controller.setCurrentProfile(-1);
    EXPECT_EQ(m_controller.getCurrentProfile(), -1);
    EXPECT_EQ(m_controller.getCurrentProfileUserName(), QString());
}

// The user starts in both groups, so a change to PIN only has to take away one membership and keep
// the other. The refusals come first, while the starting state is still known.
TEST_F(ProfileList, PolicyChangeMovesTheUserBetweenGroupsAndRefusesWhatIsOutOfRange)
{
    const QString user = QStringLiteral("plchange");
    addUser(user, QStringLiteral("Acc-Pass-2024x"));
    shell(QStringLiteral("usermod -a -G qz_local_pin,qz_local_pass ") + user);
    writeProfile(user, m_localHost);
    m_controller.updateModel();
    ASSERT_EQ(m_model.rowCount(), 1);

    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&m_controller, &ProfileTableController::updateError);
    // Policies run from 0 to 2 and the only row is 0. The pairs step just outside on each side:
    // policy 3, row -1, row 1 and policy -1.
    for (const auto& [row, policy] : { std::pair{ 0, 3 }, std::pair{ -1, 0 }, std::pair{ 1, 0 }, std::pair{ 0, -1 } })
        EXPECT_FALSE(m_controller.setProfilePolicy(row, policy)) << row << " " << policy;
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(failed.count(), 0) << "a refusal carries no message";

    ASSERT_TRUE(m_controller.setProfilePolicy(0, GlobalVals::PinOnlyPolicy));
    EXPECT_EQ(m_controller.getPolicyByRow(0), GlobalVals::PinOnlyPolicy);
    // At least one signal is asked for, not an exact number, so the model may announce the change
    // in more than one step.
    EXPECT_GE(changed.count(), 1);
    QStringList groups = groupsOf(user);
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_FALSE(groups.contains(QStringLiteral("qz_local_pass")));

    // Reading again rebuilds the rows from the system groups, so a policy that had been set only
    // in the model would be lost here.
    m_controller.updateModel();
    EXPECT_EQ(m_controller.getPolicyByRow(0), GlobalVals::PinOnlyPolicy) << "the groups hold the policy";
}

// An empty token is a normal result without an error message, while a missing one is reported.
// Both leave no rows and both announce the end of the update.
TEST_F(ProfileList, AnEmptyTokenGivesAnEmptyTableAndAMissingTokenTheTokenLayersMessage)
{
    QSignalSpy started(&m_controller, &ProfileTableController::startUpdateProcess);
    QSignalSpy finished(&m_controller, &ProfileTableController::finishUpdateProcess);
    QSignalSpy failed(&m_controller, &ProfileTableController::updateError);
    m_controller.updateModel();
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(m_controller.getPolicyByRow(0), -1);
    EXPECT_EQ(m_controller.getHostByRow(0), QString());

    // Index -1 selects no token, so the same updateModel() call now fails in the token layer.
    GlobalVals::instance()->setCurrentTokenIndex(-1);
    m_controller.updateModel();
    EXPECT_EQ(m_model.rowCount(), 0);
    // The spies run on from the first update, so 2 means one end signal for the empty token and
    // one for the missing token.
    EXPECT_EQ(finished.count(), 2) << "the end is announced after a failure too";
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
}

} // namespace
