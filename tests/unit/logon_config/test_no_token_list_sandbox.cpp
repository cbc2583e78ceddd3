// The accounts of the screen for changing policies without a token, against
// real accounts, groups and bound files: policies read from membership and
// set to each of 0-3 with the real gpasswd, a failing gpasswd reported,
// unbinding with and without a file, and the certificate details only on a
// distribution whose homes are read.

#include "bound_cert_writer.h"
#include "controller_fixture.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "no_token_table_controller.h"
#include "no_token_table_model.h"
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// These tests run the controller for policies without a token against real accounts, and check its
// answers through group membership, files in the home directories and the cached list of bound
// certificates. A test first creates its users, then calls updateModel and finds their rows by
// name, because the controller's methods take row numbers. What the model shows can lag behind the
// system until the next updateModel. The tests share the policy groups and process-wide settings,
// so those that damage them put them right before they end.
QByteArray selfSignedDer(const QString& user)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cert.der"));
    // The city in the subject is what the details check later expects. The key is written without
    // a passphrase so that the command never prompts, and both files vanish with the temporary
    // directory once the bytes have been read.
    shell(QStringLiteral("openssl req -x509 -newkey rsa:2048 -nodes -keyout %1/key.pem -subj /CN=%2/L=Tver -days 30 "
                         "-outform der -out %3 2>/dev/null")
              .arg(dir.path(), user, path));
    QFile file(path);
    // An openssl failure gives an empty array and no test failure here; it shows only in the
    // checks of the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class NoTokenList : public ::testing::Test
{
protected:
    // Only two distributions are used because they differ in whether certificate details can be
    // read from homes: astra shows them, rosa does not. On any other the skip returns before the
    // log is attached.
    void SetUp() override
    {
        const QString distro = sandboxDistro();
        if (distro != QLatin1String("astra") && distro != QLatin1String("rosa"))
            GTEST_SKIP() << "one distribution that reads homes and one that does not";
        m_log.watch(m_controller);
    }

    // Rows come from the last updateModel, so an account added later is not found. The result is
    // -1 for an unknown user, and callers assert on it before using the row.
    int rowOf(const QString& user)
    {
        for (int row = 0; row < m_model.rowCount(); ++row) {
            if (m_controller.getCurrentUser(row) == user)
                return row;
        }
        return -1;
    }

    // Must stay above the controller, which is constructed with its address.
    NoTokenTableModel m_model;
    NoTokenTableController m_controller{&m_model};
    SignalLog m_log;
};

// Sets each policy and checks it twice: in the system's groups, and through the controller after a
// refresh.
TEST_F(NoTokenList, PoliciesAreGroupMembershipBothWays)
{
    const QString user = QStringLiteral("ntpolicy");
    addUser(user, QStringLiteral("Nt-Policy-2024x"));
    // The order makes each step start from the groups the previous one left. From no group, the
    // PIN group is added, then the password group, then the PIN group is removed and at last the
    // password group, so both adding and removing are exercised for each group.
    const struct {
        int policy;
        bool pin;
        bool password;
    } cases[] = {{GlobalVals::PinOnlyPolicy, true, false},
                 {GlobalVals::PasswordAndPinPolicy, true, true},
                 {GlobalVals::PasswordOnlyPolicy, false, true},
                 {GlobalVals::NoPolicy, false, false}};
    m_controller.updateModel();
    const int row = rowOf(user);
    ASSERT_GE(row, 0);
    EXPECT_EQ(m_controller.getPolicyByRow(row), GlobalVals::NoPolicy) << "in neither group";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.policy);
        ASSERT_TRUE(m_controller.setAuthPolicy(row, c.policy));
        const QStringList groups = groupsOf(user);
        EXPECT_EQ(groups.contains(QStringLiteral("qz_local_pin")), c.pin);
        EXPECT_EQ(groups.contains(QStringLiteral("qz_local_pass")), c.password);
        // Without the refresh the policy could come from the row's stored value and would not
        // prove that it is read from membership.
        m_controller.updateModel();
        EXPECT_EQ(m_controller.getPolicyByRow(row), c.policy) << "read back";
    }
    // Refused input: 4 lies just past the highest policy, and rowCount() is one past the last row.
    // Reading row -1 gives NoPolicy. The log must still be quiet at the end, so these refusals
    // report no error.
    EXPECT_FALSE(m_controller.setAuthPolicy(row, 4));
    EXPECT_FALSE(m_controller.setAuthPolicy(m_model.rowCount(), 0));
    EXPECT_EQ(m_controller.getPolicyByRow(-1), GlobalVals::NoPolicy);

    ASSERT_TRUE(m_controller.setAuthPolicy(row, GlobalVals::PasswordAndPinPolicy));
    // Takes the user name and not a row. Both memberships are set just before, so that there is
    // something to clear.
    m_controller.clearAuthPolicy(user);
    EXPECT_FALSE(groupsOf(user).contains(QStringLiteral("qz_local_pin")));
    EXPECT_FALSE(groupsOf(user).contains(QStringLiteral("qz_local_pass")));
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

TEST_F(NoTokenList, AFailingGroupCommandIsReported)
{
    const QString user = QStringLiteral("ntfailing");
    addUser(user, QStringLiteral("Nt-Failing-2024x"));
    m_controller.updateModel();
    const int row = rowOf(user);
    ASSERT_GE(row, 0);
    shell(QStringLiteral("groupdel qz_local_pass"));
    EXPECT_FALSE(m_controller.setAuthPolicy(row, GlobalVals::PasswordOnlyPolicy));
    // The group is created again before any fatal check, so that a failure below cannot leave
    // later tests without it.
    shell(QStringLiteral(DV_SERVICE_FILES_DIR "/create-policy-groups.sh"));
    ASSERT_EQ(m_log.errors.size(), 1);
    EXPECT_TRUE(m_log.errors.first().startsWith(QStringLiteral("Ошибка в процессе установки политики входа.\n\n")))
        << m_log.errors.first().toStdString();
    EXPECT_TRUE(m_log.errors.first().contains(QStringLiteral("qz_local_pass"))) << m_log.errors.first().toStdString();
}

// Compares a user with a bound certificate and one without, through reading, unbinding and the
// refused rows.
TEST_F(NoTokenList, UnbindingWithAndWithoutAFileAndTheCertificateDetails)
{
    const QString bound = QStringLiteral("ntbound");
    const QString plain = QStringLiteral("ntplain");
    addUser(bound, QStringLiteral("Nt-Bound-2024x"));
    addUser(plain, QStringLiteral("Nt-Plain-2024x"));
    BoundCertWriter(bound).bind(selfSignedDer(bound), QStringLiteral("10"));
    m_controller.updateModel();
    const int boundRow = rowOf(bound);
    const int plainRow = rowOf(plain);
    ASSERT_GE(boundRow, 0);
    ASSERT_GE(plainRow, 0);
    EXPECT_TRUE(m_controller.isBinded(boundRow));
    EXPECT_FALSE(m_controller.isBinded(plainRow));
    EXPECT_FALSE(m_controller.isBinded(-1));
    // A dash shows that a validity range was filled in; the user without a certificate gets an
    // empty date.
    EXPECT_TRUE(m_model.data(m_model.index(boundRow, 0), NoTokenTableModel::DateRole).toString().contains(QLatin1Char('-')));
    EXPECT_TRUE(m_model.data(m_model.index(plainRow, 0), NoTokenTableModel::DateRole).toString().isEmpty());
    const QVariantMap details = m_controller.getCertificateInfo(boundRow);
    if (sandboxDistro() == QLatin1String("rosa")) {
        EXPECT_TRUE(details.isEmpty()) << "not shown where homes are not read";
    } else {
        EXPECT_EQ(details.value(QStringLiteral("owner")).toString(), bound);
        EXPECT_EQ(details.value(QStringLiteral("city")).toString(), QStringLiteral("Tver"));
        EXPECT_TRUE(details.value(QStringLiteral("date")).toString().contains(QStringLiteral(" - ")));
    }
    EXPECT_TRUE(m_controller.getCertificateInfo(plainRow).isEmpty());

    // Unbinding must delete the file in the home and also the user's entry in the local cache. The
    // row is not reloaded, so it shows the password-only policy until the next updateModel,
    // although this user was never put into a group.
    EXPECT_TRUE(m_controller.removeAllCerts(boundRow));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/home/ntbound/.eid/authorized_certificates")));
    EXPECT_FALSE(QSettings(authLocalCachePath(), QSettings::IniFormat).contains(bound));
    EXPECT_EQ(m_controller.getPolicyByRow(boundRow), GlobalVals::PasswordOnlyPolicy) << "shown until the refresh";
    // Having no file counts as success, while a row past the end is refused.
    EXPECT_TRUE(m_controller.removeAllCerts(plainRow)) << "nothing to remove";
    EXPECT_FALSE(m_controller.removeAllCerts(m_model.rowCount()));
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

// A user's FIFO and a link to a root-only certificate at the bound file's
// name: the list loads without waiting on the FIFO, neither counts as bound,
// and the link's target is not read.
TEST_F(NoTokenList, AFifoOrALinkAUserPlantedHoldsNoListAndBindsNothing)
{
    const QString fifoUser = QStringLiteral("ntfifo");
    const QString linkUser = QStringLiteral("ntlink");
    addUser(fifoUser, QStringLiteral("Nt-Fifo-2024x"));
    addUser(linkUser, QStringLiteral("Nt-Link-2024x"));
    QTemporaryDir dir;
    const QString der = dir.filePath(QStringLiteral("secret.der"));
    {
        QFile file(der);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(selfSignedDer(linkUser));
    }
    plantFifoAndLink(fifoUser, linkUser,
                     shell(QStringLiteral("openssl x509 -inform der -in %1 -outform pem").arg(der)));
    const QString fifo = QStringLiteral("/home/ntfifo/.eid/authorized_certificates");
    // Emptied so that an entry for the link's user after the update could only come from reading
    // the link's target.
    GlobalVals::instance()->setBoundCertificates({});

    EXPECT_TRUE(endsWithoutWaitingOn(fifo, [this] { m_controller.updateModel(); }));
    EXPECT_FALSE(GlobalVals::instance()->boundCertificates().contains(linkUser)) << "the link's target was read";
    for (const QString& user : {fifoUser, linkUser}) {
        SCOPED_TRACE(user.toStdString());
        const int row = rowOf(user);
        ASSERT_GE(row, 0);
        EXPECT_FALSE(m_controller.isBinded(row));
        EXPECT_TRUE(m_model.data(m_model.index(row, 0), NoTokenTableModel::DateRole).toString().isEmpty());
        // Starts with an entry in it, so an empty map afterwards proves that the call returned and
        // assigned its result.
        QVariantMap details{{QStringLiteral("unset"), true}};
        EXPECT_TRUE(endsWithoutWaitingOn(fifo, [&] { details = m_controller.getCertificateInfo(row); }));
        EXPECT_TRUE(details.isEmpty());
    }
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
    // Later tests list every account: the FIFO must not hold them.
    shell(QStringLiteral("rm -f ") + fifo);
}

} // namespace
