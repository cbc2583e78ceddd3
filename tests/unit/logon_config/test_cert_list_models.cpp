// The certificate and binding lists' table models and the filter of the
// binding window: role tables, bounds, change signals, and the rules of
// QAbstractItemModelTester through every way their rows change.

#include "bind_cert_table_model.h"
#include "cert_table_model.h"
#include "choose_cert_table_model.h"
#include "global_vals.h"
#include "no_token_table_model.h"
#include "policy_no_token_model.h"
#include "proxy_cert_table_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// Every stored role of a model: the value written, and what reads back.
struct RoleCase {
    int role;
    // The name roleNames() must report for this role, so it is checked even for a role that is
    // never written.
    QByteArray name;
    // An invalid value marks a role that is made rather than stored: its name is checked, and the
    // write and read steps are left out.
    QVariant written;
    // Compared by value and by type, so it states what the field is held as. A date written as the
    // number 17 has to come back as the string "17".
    QVariant read;
};

// Adds one row to a fresh model, checks the shape of the table, then writes and reads each role in
// turn, and last tries roles, rows and columns that do not exist. The ASSERT lines leave this
// function only, so a failed model does not keep the calling test from trying the next one.
template <typename Model>
void expectRoleTable(const std::vector<RoleCase>& cases, int unnamedStoredRoles = 0)
{
    Model model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.appendRow();
    ASSERT_EQ(inserted.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    // One column is expected for each role in the list, less those the caller counts as unnamed:
    // six cases and none unnamed give six columns.
    EXPECT_EQ(model.columnCount(), static_cast<int>(cases.size()) - unnamedStoredRoles);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0) << "a table has no children";
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);

    const QHash<int, QByteArray> names = model.roleNames();
    // Writes go through the last column and reads through column 0, so a model that tied a role to
    // one column would fail here.
    const QModelIndex last = model.index(0, model.columnCount() - 1);
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(c.name.constData());
        EXPECT_EQ(names.value(c.role), c.name);
        if (!c.written.isValid())
            continue;
        EXPECT_TRUE(model.setData(last, c.written, c.role));
        // The column is ignored: every cell carries the whole row.
        EXPECT_EQ(model.data(model.index(0, 0), c.role), c.read);
        // Qt 5 converts when it compares two QVariants, so a stored int 1 would pass as equal to
        // true. Only the type check tells them apart.
        EXPECT_EQ(model.data(model.index(0, 0), c.role).type(), c.read.type());
    }
    // Counted after the accepted writes, so that the refused ones below can be shown to add
    // nothing.
    const int stores = changed.count();
    // The roles run on from 257 without gaps, so this is the first number past them: six cases use
    // 257 to 262 and the unknown role is 263.
    const int unknown = 257 + static_cast<int>(cases.size());
    EXPECT_FALSE(model.setData(last, QStringLiteral("x"), unknown));
    EXPECT_FALSE(model.data(last, unknown).isValid());
    // Role 257 was accepted above, so only the row can be the reason for the refusal.
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("x"), 257)) << "no such row";
    EXPECT_EQ(changed.count(), stores) << "a refused store signals nothing";
    EXPECT_FALSE(model.data(model.index(0, model.columnCount()), 257).isValid()) << "no such column";
    EXPECT_FALSE(model.data(QModelIndex(), 257).isValid());
}

TEST(CertListModels, RoleTables)
{
    // Several values are written in another type than they are read: "true" comes back as a bool,
    // and so does the number 1. The model has to convert on the way in or out, since callers hand
    // over either form.
    expectRoleTable<CertTableModel>({
        {257, "sub", QStringLiteral("ivanov"), QStringLiteral("ivanov")},
        {258, "pub", QStringLiteral("CA"), QStringLiteral("CA")},
        {259, "date", 17, QStringLiteral("17")},
        {260, "id", QStringLiteral("42"), QStringLiteral("42")},
        {261, "CA", QStringLiteral("true"), true},
        {262, "bind", 1, true},
    });
    expectRoleTable<ChooseCertTableModel>({
        {257, "certid", 42, QStringLiteral("42")},
        {258, "label", QStringLiteral("Orvane key"), QStringLiteral("Orvane key")},
        {259, "checkBox", 1, true},
    });
    // bndText carries no value to write because the model derives it from the bound flag;
    // NewRowsStartEmptyAndUnbound checks that a store to it is refused.
    expectRoleTable<BindCertTableModel>({
        {257, "usr", QStringLiteral("petrov"), QStringLiteral("petrov")},
        {258, "bnd", true, true},
        {259, "bndText", QVariant(), QVariant()},
        {260, "ep", QStringLiteral("2"), 2},
        {261, "date", QStringLiteral("01.01.2026-01.01.2027"), QStringLiteral("01.01.2026-01.01.2027")},
    });
    expectRoleTable<NoTokenTableModel>({
        {257, "usr", QStringLiteral("sidorov"), QStringLiteral("sidorov")},
        {258, "bnd", 1, true},
        {259, "ep", QStringLiteral("3"), 3},
        {260, "date", QStringLiteral("-"), QStringLiteral("-")},
    });
}

TEST(CertListModels, AccountsWithoutATokenAreUpdatedAsOneResetBetweenTheUpdateSignals)
{
    NoTokenTableModel model;
    // In Fatal mode a broken model rule ends the whole test program through qFatal() instead of
    // being counted as one failed expectation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList order;
    QObject::connect(&model, &NoTokenTableModel::startUpdateProcess, [&] { order << QStringLiteral("start"); });
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { order << QStringLiteral("reset"); });
    // Listened to only so that it can be missed: rows added one by one would put "inserted" into
    // the list and break the comparison.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { order << QStringLiteral("inserted"); });
    QObject::connect(&model, &NoTokenTableModel::finishUpdateProcess, [&] { order << QStringLiteral("finish"); });
    model.update(QVector<NoTokenTableRow>(3));
    EXPECT_EQ(order, (QStringList{QStringLiteral("start"), QStringLiteral("reset"), QStringLiteral("finish")}));
    EXPECT_EQ(model.data(model.index(2, 0), NoTokenTableModel::PolicyRole).toInt(), GlobalVals::NoPolicy)
        << "a new row has no policy";
}

TEST(CertListModels, PoliciesWithoutATokenHaveTheFourNamesByValue)
{
    // The row number doubles as the policy value, so row 2 has to show policyName(2). Reordering
    // the rows would make a chosen row mean another policy.
    PolicyNoTokenModel model;
    ASSERT_EQ(model.rowCount(), 4);
    for (int policy = 0; policy < 4; ++policy)
        EXPECT_EQ(model.data(model.index(policy), Qt::DisplayRole).toString(), policyName(policy));
}

TEST(CertListModels, NewRowsStartEmptyAndUnbound)
{
    CertTableModel certs;
    certs.addCert();
    EXPECT_EQ(certs.data(certs.index(0, 0), CertTableModel::SubjectRole), QVariant(QString()));
    EXPECT_EQ(certs.data(certs.index(0, 0), CertTableModel::CaRole), QVariant(false));
    EXPECT_EQ(certs.data(certs.index(0, 0), CertTableModel::BoundRole), QVariant(false));
    BindCertTableModel users;
    users.addRow();
    EXPECT_EQ(users.data(users.index(0, 0), BindCertTableModel::PolicyRole), QVariant(0));
    // The text follows from the bound flag. Accepting a store here would let the two disagree.
    EXPECT_FALSE(users.setData(users.index(0, 0), QStringLiteral("x"), BindCertTableModel::BoundTextRole))
        << "the bound text is made, not stored";
}

TEST(CertListModels, ClearingAnnouncesOneRemovalAndAnEmptyModelStaysSilent)
{
    ChooseCertTableModel model;
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Qt does not allow beginRemoveRows() with a last row before the first, which is what 0 to -1
    // would be for an empty list, so clear() has to leave early.
    model.clear();
    EXPECT_EQ(removed.count(), 0);
    model.addRow();
    model.addRow();
    model.addRow();
    model.clear();
    ASSERT_EQ(removed.count(), 1);
    // rowsRemoved carries the parent, the first and the last row, both ends included: three rows
    // give 0 and 2.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 2);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(CertListModels, ResettingRowsIsOneResetWithNoRowSignalsInside)
{
    CertTableModel model;
    // One row is there beforehand, so the reset replaces content. A removal followed by two
    // insertions would show up in the spies below.
    model.addCert();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    CertTableRow row;
    row.id = QStringLiteral("11");
    model.resetRows({row, row});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count() + removed.count() + changed.count(), 0);
    EXPECT_EQ(model.rowCount(), 2);
}

// Rows with their CA and bound flags, for the filter.
std::vector<CertTableRow> rows(std::initializer_list<std::pair<bool, bool>> flags)
{
    // Ids count up from 10 in the order of the flags, so the fifth row gets "14" and no two rows
    // share an id.
    std::vector<CertTableRow> result;
    int id = 10;
    for (const auto& [isCA, isBound] : flags) {
        CertTableRow row;
        row.id = QString::number(id++);
        row.isCA = isCA;
        row.isBound = isBound;
        result.push_back(row);
    }
    return result;
}

TEST(CertListModels, TheBindingFilterHidesCaAndBoundCertificatesAndMapsRowsBack)
{
    CertTableModel source;
    ProxyCertTableModel proxy;
    proxy.setSourceModel(&source);
    // Attached while the source is still empty, so the tester follows the proxy through the reset
    // and through the later hiding of a row.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto made = rows({{false, false}, {true, false}, {false, true}, {true, true}, {false, false}});
    source.resetRows(QVector<CertTableRow>(made.begin(), made.end()));
    ASSERT_EQ(proxy.rowCount(), 2);
    // Of the five source rows, 1 is a CA, 2 is bound and 3 is both. Rows 0 and 4 remain, so proxy
    // row 1 maps to source row 4. A row outside the proxy maps to -1.
    EXPECT_EQ(proxy.trueRow(0), 0);
    EXPECT_EQ(proxy.trueRow(1), 4);
    EXPECT_EQ(proxy.trueRow(-1), -1);
    EXPECT_EQ(proxy.trueRow(2), -1);

    // A row binding later is hidden as soon as the source says so.
    ASSERT_TRUE(source.setData(source.index(0, 5), true, CertTableModel::BoundRole));
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.trueRow(0), 4);
}

// A source whose flags cannot be read: the filter must not take an unknown
// flag for "no".
class FlaglessModel : public CertTableModel
{
public:
    // Only the bound flag is withheld. The CA flag still reads false, so nothing but the
    // unreadable flag can hide the row; a bare toBool() on the invalid value would give false and
    // show it.
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == BoundRole ? QVariant() : CertTableModel::data(index, role);
    }
};

TEST(CertListModels, ARowWhoseFlagsCannotBeReadIsHidden)
{
    FlaglessModel source;
    source.addCert();
    ProxyCertTableModel proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.rowCount(), 0);
}

// Answers English for the bound texts, as the .qm file would.
class EnglishBoundTexts : public QTranslator
{
public:
    // A null string tells Qt that this translator has no answer, and the source text is then used.
    // Other contexts and unknown texts therefore stay as they are.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) != "BindCertTableModel")
            return QString();
        const QString text = QString::fromUtf8(source);
        return text == QStringLiteral("Привязан") ? QStringLiteral("Assign")
               : text == QStringLiteral("Не привязан") ? QStringLiteral("Unassigned")
                                                         : QString();
    }
    // A QTranslator without a loaded file counts as empty, and installTranslator() returns false
    // for an empty one.
    bool isEmpty() const override { return false; }
};

TEST(CertListModels, BoundTextsFollowTheLanguageOnRequest)
{
    // QCoreApplication keeps a reference to argc, so the variable is declared first and outlives
    // it. The application is needed because translators are installed on it.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    BindCertTableModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.updateTranlation();
    EXPECT_EQ(changed.count(), 0) << "nothing to refresh in an empty list";
    BindCertTableRow bound;
    bound.bound = true;
    bound.policy = 1;
    model.resetRows({bound, BindCertTableRow()});
    EXPECT_EQ(model.data(model.index(0, 0), BindCertTableModel::BoundTextRole).toString(), QStringLiteral("Привязан"));
    EXPECT_EQ(model.getPolicyByRow(0), 1);
    // The list has rows 0 and 1, so 2 is the first row past the end; it answers -1 just as a
    // negative row does.
    EXPECT_EQ(model.getPolicyByRow(2), -1);
    EXPECT_EQ(model.getPolicyByRow(-1), -1);

    EnglishBoundTexts english;
    QCoreApplication::installTranslator(&english);
    model.updateTranlation();
    EXPECT_EQ(model.data(model.index(0, 0), BindCertTableModel::BoundTextRole).toString(), QStringLiteral("Assign"));
    EXPECT_EQ(model.data(model.index(1, 0), BindCertTableModel::BoundTextRole).toString(), QStringLiteral("Unassigned"));
    QCoreApplication::removeTranslator(&english);
    // resetRows() announces a reset and not a data change, so the one signal counted here comes
    // from the second refresh, and it spans both rows.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 0));
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(),
              (QVector<int>{BindCertTableModel::BoundRole, BindCertTableModel::PolicyRole,
                            BindCertTableModel::BoundTextRole}));
}

// Each model under the tester through every change its controllers make.
TEST(CertListModels, EveryModelPassesTheItemModelTester)
{
    // Each entry builds its model, drives it under a tester and ends with it empty. The tester is
    // declared after the model and so is destroyed first, before the model is handed out.
    const std::vector<std::function<std::unique_ptr<QAbstractItemModel>()>> exercises = {
        [] {
            auto model = std::make_unique<CertTableModel>();
            QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            model->resetRows(QVector<CertTableRow>(2));
            model->addCert();
            // Two rows from the reset and one added make row 2 the last, so the write touches the
            // row that was just inserted.
            model->setData(model->index(2, 3), QStringLiteral("12"), CertTableModel::IdRole);
            model->clear();
            model->resetRows({});
            return model;
        },
        [] {
            auto model = std::make_unique<ChooseCertTableModel>();
            QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            model->resetRows(QVector<ChooseCertTableRow>(3));
            model->addRow();
            model->setData(model->index(3, 0), true, ChooseCertTableModel::CheckBoxRole);
            model->clear();
            return model;
        },
        [] {
            auto model = std::make_unique<BindCertTableModel>();
            QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            model->resetRows(QVector<BindCertTableRow>(2));
            model->updateTranlation();
            model->addRow();
            model->setData(model->index(2, 4), 1, BindCertTableModel::PolicyRole);
            model->clear();
            // Refreshing after clear() checks that no data change is announced for rows that are
            // gone, which the tester would not accept.
            model->updateTranlation();
            return model;
        },
    };
    for (const auto& exercise : exercises)
        EXPECT_EQ(exercise()->rowCount(), 0);
}

} // namespace
