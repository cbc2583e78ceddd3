// The profile list's table model and the policy name model: roles, bounds,
// change signals, and names that follow the installed translator.

#include "global_vals.h"
#include "policy_model.h"
#include "profile_table_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>

namespace {

// The writes go through column 2 and the checks further down read through column 0, so the test
// fails if a value is tied to its column. The spies are attached before addProfile(), so the
// single rowsInserted signal belongs to the one row added here.
TEST(ProfileTableModel, RowsAreFilledThroughTheirRolesAndOnlyThreeAreNamed)
{
    ProfileTableModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.addProfile();
    ASSERT_EQ(inserted.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);

    const QModelIndex cell = model.index(0, 2);
    EXPECT_EQ(model.data(cell, ProfileTableModel::PolicyRole).toInt(), 0) << "a new row starts at policy 0";
    EXPECT_TRUE(model.setData(cell, QStringLiteral("ivanov"), ProfileTableModel::UserRole));
    EXPECT_TRUE(model.setData(cell, QStringLiteral("WS-1"), ProfileTableModel::HostRole));
    // The policy goes in as text and is read back through toInt(), so "2" has to come out as 2
    // whichever type the model stores.
    EXPECT_TRUE(model.setData(cell, QStringLiteral("2"), ProfileTableModel::PolicyRole));
    EXPECT_TRUE(model.setData(cell, 17, ProfileTableModel::ProfileIdRole));
    EXPECT_FALSE(model.setData(cell, QStringLiteral("x"), Qt::DisplayRole));
    // The four accepted writes give one signal each. The refused write to Qt::DisplayRole must not
    // add a fifth.
    EXPECT_EQ(changed.count(), 4);

    // The column is ignored: every cell carries the whole row.
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.data(first, ProfileTableModel::UserRole).toString(), QStringLiteral("ivanov"));
    EXPECT_EQ(model.data(first, ProfileTableModel::HostRole).toString(), QStringLiteral("WS-1"));
    EXPECT_EQ(model.data(first, ProfileTableModel::PolicyRole).toInt(), 2);
    EXPECT_EQ(model.data(first, ProfileTableModel::ProfileIdRole).toInt(), 17);
    EXPECT_FALSE(model.data(first, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), ProfileTableModel::UserRole).isValid());

    // Views look a role up by these strings, so renaming one breaks its users without a compile
    // error.
    const QHash<int, QByteArray> roles = model.roleNames();
    EXPECT_EQ(roles.value(ProfileTableModel::UserRole), QByteArray("usr"));
    EXPECT_EQ(roles.value(ProfileTableModel::HostRole), QByteArray("host"));
    EXPECT_EQ(roles.value(ProfileTableModel::PolicyRole), QByteArray("ep"));
    EXPECT_FALSE(roles.contains(ProfileTableModel::ProfileIdRole)) << "the id is for C++ only";
}

// Two rows are added before the spies exist, so the counts cover clear() alone. A view has to
// learn of the emptying from the one reset.
TEST(ProfileTableModel, ClearIsOneResetWithoutRowSignals)
{
    ProfileTableModel model;
    model.addProfile();
    model.addProfile();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    // With no rows left, index(0, 0) names no cell, and the write must be refused instead of
    // creating a row.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("gone"), ProfileTableModel::UserRole));
}

// Answers English for the three policy names, as the .qm file would.
class EnglishPolicyNames : public QTranslator
{
public:
    // A null string tells Qt that this translator has no entry, so the lookup goes on to the next
    // translator and ends at the source text. Other contexts and unknown sources take that path.
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (QByteArray(context) != "GlobalVals")
            return QString();
        const QString text = QString::fromUtf8(source);
        if (text == QStringLiteral("По паролю или PIN-коду"))
            return QStringLiteral("By password or PIN-code");
        if (text == QStringLiteral("Только по PIN-коду"))
            return QStringLiteral("Only by PIN-code");
        if (text == QStringLiteral("Только по паролю"))
            return QStringLiteral("Only by password");
        return QString();
    }
    // A QTranslator that has loaded no file reports itself empty, and installTranslator() then
    // returns false and sends no language change event. This answer makes the class count as a
    // loaded translator.
    bool isEmpty() const override { return false; }
};

TEST(PolicyModel, ThreeNamesByPolicyValueFollowingTheTranslatorOnRequest)
{
    // QCoreApplication keeps a reference to argc, so the variable has to outlive the application
    // object.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    PolicyModel model;
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowCount(model.index(0)), 0) << "a list has no children";
    EXPECT_EQ(model.data(model.index(GlobalVals::PinOnlyPolicy), Qt::DisplayRole).toString(),
              policyName(GlobalVals::PinOnlyPolicy));
    EXPECT_FALSE(model.data(model.index(1), Qt::EditRole).isValid());
    // The rows are 0 to 2, so index(3) is invalid and gives no value.
    EXPECT_FALSE(model.data(model.index(3), Qt::DisplayRole).isValid()) << "no NoPolicy entry";

    EnglishPolicyNames english;
    QCoreApplication::installTranslator(&english);
    EXPECT_NE(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("Only by PIN-code"))
        << "names are not refreshed by themselves";
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.updateTranslation();
    // The translator is gone before the names are checked. The English texts below can therefore
    // come only from what updateTranslation() stored, not from a lookup made while reading.
    QCoreApplication::removeTranslator(&english);

    // One signal spanning rows 0 to 2 covers the whole list. A reset would make an attached view
    // drop its selection.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 2);
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("Only by PIN-code"));
    EXPECT_EQ(model.data(model.index(1), Qt::ToolTipRole).toString(), QStringLiteral("Only by PIN-code"));
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("By password or PIN-code"));
}

} // namespace
