// Certificates on a stand-in token and their binding to real accounts: the
// certificate controller's refusals, key rollback and removal, the token's
// certificate list with its bound marks, binding through the choice model,
// and the binding list's policies with the real gpasswd. Writes homes and
// groups, so it runs only in the sandbox; the binding cases on one
// distribution whose homes are looked at, plus Rosa, where none is.

#include "bind_cert_table_controller.h"
#include "bind_cert_table_model.h"
#include "bound_cert_writer.h"
#include "cert_controller.h"
#include "cert_table_controller.h"
#include "cert_table_model.h"
#include "choose_cert_table_controller.h"
#include "choose_cert_table_model.h"
#include "controller_fixture.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "proxy_cert_table_model.h"
#include "sandbox_guard.h"
#include "token.h"

#include <gtest/gtest.h>

#include <QDate>
#include <functional>
#include <QFileInfo>
#include <QSettings>

namespace {

// Worked out from today's date, so the certificates are valid whenever the tests run.
const QString kValidUntil = QDate::currentDate().addYears(1).toString(QStringLiteral("dd.MM.yyyy"));

// Wraps DER bytes as PEM with 64 characters to a line; mid() cuts the last line short. 100 bytes
// become 136 characters, in lines of 64, 64 and 8.
QByteArray pemOf(const QByteArray& der)
{
    QByteArray pem = "-----BEGIN CERTIFICATE-----\n";
    const QByteArray base64 = der.toBase64();
    for (int at = 0; at < base64.size(); at += 64)
        pem += base64.mid(at, 64) + '\n';
    return pem + "-----END CERTIFICATE-----\n";
}

class CertLists : public ControllerTest
{
protected:
    void SetUp() override
    {
        // Decided before the base SetUp(), so a distribution that is left out skips without
        // preparing a token or accounts.
        const QString distro = sandboxDistro();
        if (distro != QLatin1String("astra") && distro != QLatin1String("rosa"))
            GTEST_SKIP() << "one distribution that reads homes and one that does not";
        ControllerTest::SetUp();
        // GlobalVals is one object for the whole process, so certificates and a selection left by
        // an earlier test would otherwise show up in this one.
        GlobalVals::instance()->setCertificates({});
        setCurrentCertificate(QString());
        m_log.watch(m_certs);
        m_log.watchWarnings(m_certs);
        m_log.watch(m_list);
        m_log.watch(m_choice);
        m_log.watch(m_bindings);
        m_proxy.setSourceModel(&m_certModel);
    }

    // SetUp() lets only two distributions through, so a true answer here means the other one,
    // where a bound file in a home is noticed by the lists.
    static bool homesAreRead() { return sandboxDistro() != QLatin1String("rosa"); }

    // Fills in everything a test does not care about. The user name is passed for several
    // arguments, and the finished certificate shows it as both subject and issuer.
    bool create(const QString& id, const QString& user, const QString& pin = kTokenPin)
    {
        return m_certs.createCert(pin, user, QStringLiteral("IT"), kValidUntil, QStringLiteral("No"), QStringLiteral("RU"),
                                  QStringLiteral("Orvane key"), QStringLiteral("Moscow"), id, QStringLiteral("Drovak"),
                                  user, user);
    }

    // Counts in the store's own dump and not through the controllers, so leftovers the program
    // does not know of are seen too. One complete creation adds three objects.
    int objectsOnToken() const { return m_store->dump(m_slot).count(QStringLiteral("object handle=")); }

    // Gives the row in the certificate list, or -1 when the id is not there. Tests also pass this
    // row to the choice controller, so they rely on both lists keeping the same rows in the same
    // order.
    int certRowOf(const QString& id) const
    {
        for (int row = 0; row < m_certModel.rowCount(); ++row) {
            if (m_certModel.data(m_certModel.index(row, 0), CertTableModel::IdRole).toString() == id)
                return row;
        }
        return -1;
    }

    // Gives -1 for an account that is not listed, so callers check the row before they use it for
    // a cell.
    int bindingRowOf(const QString& user) const
    {
        for (int row = 0; row < m_bindModel.rowCount(); ++row) {
            if (m_bindModel.data(m_bindModel.index(row, 0), BindCertTableModel::UserRole).toString() == user)
                return row;
        }
        return -1;
    }

    // Reads the token; the choice model follows as the program wires it.
    void readToken()
    {
        m_list.updateModel();
        m_choice.updateModel();
    }

    // Members are destroyed in reverse order: the log outlives the controllers it watches, and
    // each model outlives the controller that was given its address. Keep that order when adding
    // members.
    SignalLog m_log;
    CertController m_certs;
    CertTableModel m_certModel;
    ProxyCertTableModel m_proxy;
    CertTableController m_list{&m_certModel};
    ChooseCertTableModel m_choiceModel;
    ChooseCertTableController m_choice{&m_choiceModel};
    BindCertTableModel m_bindModel;
    BindCertTableController m_bindings{&m_bindModel};
};

TEST_F(CertLists, CreationRefusesWithoutTokenOrPinOrWithATakenIdBeforeTheToken)
{
    ASSERT_TRUE(create(QStringLiteral("21"), QStringLiteral("owner")));
    readToken();
    // Taken after the one successful creation, so that the refusals can be shown to add nothing to
    // the token.
    const int objects = objectsOnToken();
    EXPECT_EQ(objects, 3) << "key pair and certificate";

    // Each case expects exactly one warning, which fixes the order of the checks. The first lacks
    // both token and PIN and may only complain about the token; the last uses the free id 22, so
    // only the PIN can be at fault.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString id;
        QString pin;
        QString warning;
    } cases[] = {
        {"no token and no PIN", [] { GlobalVals::instance()->setCurrentTokenIndex(-1); }, QStringLiteral("22"), QString(),
         QStringLiteral("Не выбран электронный ключ Orvane")},
        {"taken id", [] {}, QStringLiteral("21"), kTokenPin,
         QStringLiteral("Сертификат с таким ID контейнера уже существует, укажите другой.")},
        {"no PIN", [] {}, QStringLiteral("22"), QString(), QStringLiteral("PIN-код не может быть пустым")},
    };
    // The first case deselects the token, so the selection is kept here and put back after each
    // case.
    const int selected = GlobalVals::instance()->currentTokenIndex();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.warnings.clear();
        c.arrange();
        EXPECT_FALSE(create(c.id, QStringLiteral("owner"), c.pin));
        EXPECT_EQ(m_log.warnings, QStringList{c.warning});
        GlobalVals::instance()->setCurrentTokenIndex(selected);
    }
    EXPECT_EQ(objectsOnToken(), objects);
    EXPECT_EQ(Token::readPinCounters(m_slot, false).remaining, Token::readPinCounters(m_slot, false).limit)
        << "no PIN was tried";
}

TEST_F(CertLists, AFailedCertificateStepLeavesNoKeysOfItsId)
{
    // The two functions fail at different steps of making the certificate, and in both cases keys
    // already made for the id have to be taken away again.
    for (const char* function : {"genCertEx", "C_CreateObject"}) {
        SCOPED_TRACE(function);
        m_log.errors.clear();
        // Nothing lifts the faults later, yet the creation after the loop has to succeed, so each
        // fault must have run out by then.
        m_store->fault(QString::fromLatin1(function), CKR_DEVICE_ERROR, 0, 1);
        EXPECT_FALSE(create(QStringLiteral("31"), QStringLiteral("owner")));
        ASSERT_EQ(m_log.errors.size(), 1);
        // arg() writes the code in decimal, and CKR_DEVICE_ERROR is 0x30, so the text looked for
        // is "48" followed by a space. The space keeps a longer number such as 480 from matching.
        EXPECT_TRUE(m_log.errors.first().contains(QStringLiteral("Код возврата: %1 ").arg(CKR_DEVICE_ERROR)))
            << m_log.errors.first().toStdString();
        // The token was empty before the attempt, so any object found now is a leftover of the
        // failed creation.
        EXPECT_EQ(objectsOnToken(), 0) << m_store->dump(m_slot).toStdString() << m_log.errors.join('\n').toStdString();
    }
    // The same id works once the token does.
    EXPECT_TRUE(create(QStringLiteral("31"), QStringLiteral("owner")));
    EXPECT_EQ(objectsOnToken(), 3);
}

TEST_F(CertLists, RemovalNeedsAChosenCertificateThatIsOnTheToken)
{
    ASSERT_TRUE(create(QStringLiteral("41"), QStringLiteral("owner")));
    readToken();
    EXPECT_EQ(m_certs.getCertsNumber(), 1);

    // SetUp() cleared the current certificate and no row has been chosen yet.
    EXPECT_FALSE(m_certs.removeCert(kTokenPin));
    EXPECT_EQ(m_log.errors, QStringList{QStringLiteral("Сертификат не выбран")});

    m_log.errors.clear();
    // Set directly because no row of the list carries this id; it stands for a choice the token no
    // longer backs.
    setCurrentCertificate(QStringLiteral("99"));
    EXPECT_FALSE(m_certs.removeCert(kTokenPin));
    EXPECT_EQ(m_log.errors, QStringList{QStringLiteral("Сертификат не найден на электронном ключе")});
    EXPECT_EQ(objectsOnToken(), 3);

    m_log.errors.clear();
    // The controller takes a row and keeps the id of that row, and removeCert() then works on the
    // certificate with that id.
    m_list.setCurrentCert(certRowOf(QStringLiteral("41")));
    EXPECT_EQ(m_list.getCurrentCert(), QStringLiteral("41"));
    EXPECT_TRUE(m_certs.removeCert(kTokenPin));
    EXPECT_TRUE(m_log.errors.isEmpty()) << m_log.errors.join('\n').toStdString();
    EXPECT_EQ(objectsOnToken(), 0) << "certificate and both keys";
    readToken();
    EXPECT_EQ(m_certs.getCertsNumber(), 0);
    GlobalVals::instance()->setCurrentTokenIndex(-1);
    // No selected token gives -1, which keeps it apart from a token without certificates, which
    // gives 0.
    EXPECT_EQ(m_certs.getCertsNumber(), -1);
}

TEST_F(CertLists, TheListShowsEachCertificateAndTheInfoDescribesTheCurrentOne)
{
    ASSERT_TRUE(create(QStringLiteral("51"), QStringLiteral("listuser")));
    readToken();
    ASSERT_EQ(m_certModel.rowCount(), 1);
    const QModelIndex row = m_certModel.index(0, 0);
    EXPECT_EQ(row.data(CertTableModel::SubjectRole).toString(), QStringLiteral("listuser"));
    EXPECT_EQ(row.data(CertTableModel::IssuerRole).toString(), QStringLiteral("listuser"));
    EXPECT_EQ(row.data(CertTableModel::IdRole).toString(), QStringLiteral("51"));
    // The date cell holds the start and the end joined by " - ". Only the start is compared, as
    // validity begins on the day of creation.
    EXPECT_TRUE(row.data(CertTableModel::DateRole)
                    .toString()
                    .startsWith(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ")))
        << row.data(CertTableModel::DateRole).toString().toStdString();
    EXPECT_FALSE(row.data(CertTableModel::CaRole).toBool());
    EXPECT_FALSE(row.data(CertTableModel::BoundRole).toBool());
    // The certificate is neither a CA nor bound, so the binding filter lets it through.
    EXPECT_EQ(m_proxy.rowCount(), 1);
    EXPECT_EQ(m_choiceModel.rowCount(), 1);
    EXPECT_EQ(m_choiceModel.data(m_choiceModel.index(0, 0), ChooseCertTableModel::LabelRole).toString(),
              QStringLiteral("Orvane key"));

    m_list.setCurrentCert(0);
    EXPECT_EQ(m_certs.getInfo(QStringLiteral("id")), QStringLiteral("51"));
    EXPECT_EQ(m_certs.getInfo(QStringLiteral("city")), QStringLiteral("Moscow"));
    EXPECT_EQ(m_certs.getInfo(QStringLiteral("key")), QStringLiteral("Orvane key"));
    EXPECT_EQ(m_certs.getInfo(QStringLiteral("domain")), QStringLiteral("Drovak")) << "the subject's organisation";
    EXPECT_EQ(m_certs.getInfo(QStringLiteral("pub_key")), QStringLiteral("RSA 2048"));
    // This key does not describe the current certificate but offers an id for a new one: two
    // characters, and not the 51 already taken.
    const QString newId = m_certs.getInfo(QStringLiteral("id_c"));
    EXPECT_EQ(newId.size(), 2);
    EXPECT_NE(newId, QStringLiteral("51"));
    EXPECT_TRUE(m_certs.getInfo(QStringLiteral("nothing")).isEmpty());
    // A row outside the list clears the choice, after which getInfo() has nothing to describe and
    // answers with empty text.
    m_list.setCurrentCert(-1);
    EXPECT_TRUE(m_list.getCurrentCert().isEmpty());
    EXPECT_TRUE(m_certs.getInfo(QStringLiteral("id")).isEmpty());
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

TEST_F(CertLists, BindingWritesTheShownCertificateAndMarksItBound)
{
    const QString user = QStringLiteral("certbinder");
    addUser(user, QStringLiteral("Cert-Binder-2024x"));
    // Two certificates for the same user, so that when one disappears there is another that could
    // be bound by mistake.
    ASSERT_TRUE(create(QStringLiteral("61"), user));
    ASSERT_TRUE(create(QStringLiteral("62"), user));
    readToken();
    ASSERT_EQ(m_choiceModel.rowCount(), 2);

    // A name that is no local account: nothing is created.
    EXPECT_FALSE(m_choice.bindCert(QStringLiteral("nosuchaccount"), 0));
    EXPECT_EQ(m_log.errors, QStringList{QStringLiteral("Ошибка в процессе привязки сертификата.\n\nПользователь не "
                                                       "существует: nosuchaccount")});
    m_log.errors.clear();

    // The token changed since the list was read: the row's certificate is
    // gone, and nothing is bound in its place.
    {
        // Deletes behind the controllers' back, so both lists still show 61. The block ends this
        // Token before bindCert() turns to the same slot.
        Token token(kTokenPin, m_slot);
        token.deleteCertificate(QStringLiteral("61"));
    }
    // The row still exists in the old list. Going by position alone could pick 62, which is left
    // on the token, so the binding has to go by the certificate the row showed and fail.
    EXPECT_FALSE(m_choice.bindCert(user, certRowOf(QStringLiteral("61"))));
    ASSERT_EQ(m_log.errors.size(), 1);
    EXPECT_TRUE(m_log.errors.first().contains(QStringLiteral("список сертификатов изменился")));
    // The refusal has to come before anything is written to the home.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/home/certbinder/.eid/authorized_certificates")));
    m_log.errors.clear();

    readToken();
    ASSERT_EQ(m_choiceModel.rowCount(), 1);
    ASSERT_TRUE(m_choice.bindCert(user, 0)) << m_log.errors.join('\n').toStdString();
    QSettings cache(authLocalCachePath(), QSettings::IniFormat);
    // The cache maps the account name to the certificate's SHA-1 in upper-case hex: 20 bytes, so
    // 40 digits. It is written on both distributions, unlike the bound mark checked next.
    EXPECT_EQ(cache.value(user).toString(),
              QString::fromLatin1(GlobalVals::instance()->certificate(QStringLiteral("62")).sha1.toHex().toUpper()));

    readToken();
    // The mark comes from the bound files in the homes, so where these are not read the
    // certificate stays unmarked and the filter goes on offering it.
    EXPECT_EQ(m_certModel.data(m_certModel.index(0, 0), CertTableModel::BoundRole).toBool(), homesAreRead());
    EXPECT_EQ(m_proxy.rowCount(), homesAreRead() ? 0 : 1) << "a bound certificate is not offered again";
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

TEST_F(CertLists, TheBindingListReadsFilesAndGroupsAndChangesPoliciesWithGpasswd)
{
    const QString bound = QStringLiteral("listbound");
    const QString unbound = QStringLiteral("listunbound");
    addUser(bound, QStringLiteral("List-Bound-2024x"));
    addUser(unbound, QStringLiteral("List-Unbound-2024x"));
    // Puts the account in the PIN group without giving it a certificate, to show that the group
    // alone does not change the policy shown.
    shell(QStringLiteral("gpasswd -a %1 qz_local_pin").arg(unbound));
    ASSERT_TRUE(create(QStringLiteral("71"), bound));
    readToken();
    ASSERT_TRUE(m_choice.bindCert(bound, 0)) << m_log.errors.join('\n').toStdString();

    m_bindings.updateModel();
    // These row numbers are used to the end of the test, across several updates of the list, so
    // the accounts have to keep their order.
    const int boundRow = bindingRowOf(bound);
    const int unboundRow = bindingRowOf(unbound);
    ASSERT_GE(boundRow, 0);
    ASSERT_GE(unboundRow, 0);
    // Unbound: password only, whatever the groups.
    EXPECT_FALSE(m_bindings.getBinding(unboundRow));
    EXPECT_EQ(m_bindModel.getPolicyByRow(unboundRow), GlobalVals::PasswordOnlyPolicy);
    EXPECT_EQ(m_bindings.getBinding(boundRow), homesAreRead());
    // The row count is the first row past the end, and it has to read as not bound.
    EXPECT_FALSE(m_bindings.getBinding(m_bindModel.rowCount()));
    EXPECT_EQ(m_bindings.getCurrentUser(boundRow), bound);
    EXPECT_TRUE(m_bindings.getCurrentUser(-1).isEmpty());
    // The answer says whether a certificate was found for the account; if so, its details are kept
    // for getCertificateInfo().
    EXPECT_EQ(m_bindings.setCertificateInfo(bound), homesAreRead());
    EXPECT_FALSE(m_bindings.setCertificateInfo(QStringLiteral("nosuchaccount")));
    // Without a bound file to find, every account counts as unbound and there is no policy to
    // change.
    if (!homesAreRead())
        return;
    // Bound and in neither group: either factor.
    EXPECT_EQ(m_bindModel.getPolicyByRow(boundRow), GlobalVals::PasswordAndPinPolicy);
    EXPECT_FALSE(m_bindModel.data(m_bindModel.index(boundRow, 0), BindCertTableModel::DateRole).toString().isEmpty());
    // The lookup of the unknown account came in between and failed, so a failed lookup leaves the
    // details loaded before it in place.
    EXPECT_EQ(m_bindings.getCertificateInfo(QStringLiteral("owner")), bound);
    EXPECT_EQ(m_bindings.getCertificateInfo(QStringLiteral("city")), QStringLiteral("Moscow"));

    // NoPolicy is a state and not something to choose, so it is refused, as is a row outside the
    // list.
    EXPECT_FALSE(m_bindings.setAuthPolicy(boundRow, GlobalVals::NoPolicy));
    EXPECT_FALSE(m_bindings.setAuthPolicy(-1, GlobalVals::PasswordAndPinPolicy));
    // The order makes gpasswd both add and remove. From neither group, the first step adds the PIN
    // group, the second swaps it for the password group, and the third adds the PIN group back
    // beside it.
    const struct {
        int policy;
        bool pin;
        bool password;
    } policies[] = {{GlobalVals::PinOnlyPolicy, true, false},
                    {GlobalVals::PasswordOnlyPolicy, false, true},
                    {GlobalVals::PasswordAndPinPolicy, true, true}};
    for (const auto& p : policies) {
        SCOPED_TRACE(p.policy);
        ASSERT_TRUE(m_bindings.setAuthPolicy(boundRow, p.policy));
        // Asked of the system and not of the model, so a policy that changed only on screen would
        // fail.
        const QStringList groups = groupsOf(bound);
        EXPECT_EQ(groups.contains(QStringLiteral("qz_local_pin")), p.pin);
        EXPECT_EQ(groups.contains(QStringLiteral("qz_local_pass")), p.password);
        // Rebuilds the list, so the policy compared next is worked out from the groups and is not
        // the value just set.
        m_bindings.updateModel();
        EXPECT_EQ(m_bindModel.getPolicyByRow(boundRow), p.policy) << "read back from the groups";
    }

    // Unbinding removes the file, the cache entry and the groups; the
    // directory stays. An account without a file is only taken out of the
    // groups; a name that is no account touches nothing.
    EXPECT_TRUE(m_bindings.removeAllCerts(bound));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/home/listbound/.eid/authorized_certificates")));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/home/listbound/.eid")).isDir());
    EXPECT_FALSE(QSettings(authLocalCachePath(), QSettings::IniFormat).contains(bound));
    EXPECT_FALSE(groupsOf(bound).contains(QStringLiteral("qz_local_pin")));
    // The list is not updated in between, so removeAllCerts() itself has to bring the row up to
    // date.
    EXPECT_EQ(m_bindModel.getPolicyByRow(boundRow), GlobalVals::PasswordOnlyPolicy);
    EXPECT_TRUE(m_bindings.removeAllCerts(unbound));
    EXPECT_FALSE(groupsOf(unbound).contains(QStringLiteral("qz_local_pin")));
    // Checked before the call for the unknown account, which is expected to log an error.
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
    EXPECT_FALSE(m_bindings.removeAllCerts(QStringLiteral("nosuchaccount")));
    EXPECT_EQ(m_log.errors, QStringList{QStringLiteral("Пользователь не существует: nosuchaccount")});
}

// Users' FIFO and link at their bound file's name while the lists load: no
// screen waits on the FIFO, the link's root-only target (a certificate on
// the token) is not read, and both count as no bound certificate, while a
// plain bound file still does.
TEST_F(CertLists, AFifoOrALinkAUserPlantedHoldsNoListAndBindsNothing)
{
    if (!homesAreRead())
        GTEST_SKIP() << "bound files are not looked at here";
    const QString fifoUser = QStringLiteral("listfifo");
    const QString linkUser = QStringLiteral("listlink");
    const QString plainUser = QStringLiteral("listplain");
    for (const QString& user : {fifoUser, linkUser, plainUser})
        addUser(user, QStringLiteral("List-Planted-2024x"));
    ASSERT_TRUE(create(QStringLiteral("81"), plainUser));
    ASSERT_TRUE(create(QStringLiteral("82"), linkUser));
    readToken();
    // The ordinary binding is the control: if the lists simply ignored every file, the checks on
    // the planted ones would pass for nothing.
    ASSERT_TRUE(m_choice.bindCert(plainUser, certRowOf(QStringLiteral("81")))) << m_log.errors.join('\n').toStdString();
    // The link's target holds certificate 82, which is on the token. Following the link would
    // therefore mark 82 as bound and list the link's owner, and both are looked for below.
    plantFifoAndLink(fifoUser, linkUser, pemOf(GlobalVals::instance()->certificate(QStringLiteral("82")).raw));
    const QString fifo = QStringLiteral("/home/listfifo/.eid/authorized_certificates");

    // Opening a FIFO for reading blocks until someone opens it for writing, so one user's file
    // could hold up the list for all accounts.
    EXPECT_TRUE(endsWithoutWaitingOn(fifo, [this] { readToken(); })) << "the certificate list";
    EXPECT_TRUE(m_certModel.data(m_certModel.index(certRowOf(QStringLiteral("81")), 0), CertTableModel::BoundRole).toBool());
    EXPECT_FALSE(m_certModel.data(m_certModel.index(certRowOf(QStringLiteral("82")), 0), CertTableModel::BoundRole).toBool())
        << "the link's target was read";

    EXPECT_TRUE(endsWithoutWaitingOn(fifo, [this] { m_bindings.updateModel(); })) << "the binding list";
    EXPECT_TRUE(m_bindings.getBinding(bindingRowOf(plainUser)));
    // Looks at the shared result of the reading as well, since the list's rows alone might hide an
    // entry that was taken in.
    EXPECT_FALSE(GlobalVals::instance()->boundCertificates().contains(linkUser)) << "the link's target was read";
    for (const QString& user : {fifoUser, linkUser}) {
        SCOPED_TRACE(user.toStdString());
        const int row = bindingRowOf(user);
        ASSERT_GE(row, 0);
        // Both accounts have to look just like one without any file: not bound, no date, password
        // only.
        EXPECT_FALSE(m_bindings.getBinding(row));
        EXPECT_TRUE(m_bindModel.data(m_bindModel.index(row, 0), BindCertTableModel::DateRole).toString().isEmpty());
        EXPECT_EQ(m_bindModel.getPolicyByRow(row), GlobalVals::PasswordOnlyPolicy);
        // Starts as true, so the false expected below proves that the call ran to its end and
        // answered no.
        bool shown = true;
        EXPECT_TRUE(endsWithoutWaitingOn(fifo, [&] { shown = m_bindings.setCertificateInfo(user); })) << "the details";
        EXPECT_FALSE(shown);
    }
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
    // Later tests list every account: the FIFO must not hold them.
    shell(QStringLiteral("rm -f ") + fifo);
}

} // namespace
