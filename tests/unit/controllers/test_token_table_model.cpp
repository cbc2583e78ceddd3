// The token table model's contract with the controller and QML: a row carries
// every field under every column, the key is readable but not published, and
// nothing outside the rows and roles is read or written.

#include "token_table_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class TokenTableModelTest : public ::testing::Test
{
protected:
    // An ASSERT here leaves only this helper, not the calling test, which then carries on with a
    // half-filled row. The new row is taken to be the last one, so its index is rowCount() - 1.
    void addRow(const QString& label, int key)
    {
        model.addToken();
        const QModelIndex row = model.index(model.rowCount() - 1, 0);
        ASSERT_TRUE(model.setData(row, label, TokenTableModel::LabelRole));
        ASSERT_TRUE(model.setData(row, key, TokenTableModel::KeyRole));
    }

    TokenTableModel model;
};

TEST_F(TokenTableModelTest, PublishesSixRolesAsColumnsButNotTheKey)
{
    const QHash<int, QByteArray> roles = model.roleNames();
    // Qt::UserRole is 256, so the published roles are UserRole + 1 to UserRole + 6. KeyRole must
    // be missing from this table even though data() answers it.
    const QHash<int, QByteArray> expected = {{257, "lab"}, {258, "slo"}, {259, "mod"},
                                             {260, "ser"}, {261, "mon"}, {262, "fre"}};
    EXPECT_EQ(roles, expected);
    EXPECT_EQ(model.columnCount(), 6);
}

TEST_F(TokenTableModelTest, EveryColumnOfARowCarriesTheWholeRow)
{
    addRow(QStringLiteral("Ivanov"), 7);
    for (int column = 0; column < model.columnCount(); ++column) {
        EXPECT_EQ(model.data(model.index(0, column), TokenTableModel::LabelRole).toString(), QStringLiteral("Ivanov"));
        const QVariant key = model.data(model.index(0, column), TokenTableModel::KeyRole);
        // toInt() would also turn a string "7" into 7, so the stored type is checked apart from
        // the value.
        EXPECT_EQ(key.userType(), QMetaType::Int);
        EXPECT_EQ(key.toInt(), 7);
    }
}

TEST_F(TokenTableModelTest, ReadsNothingOutsideTheRowsAndRoles)
{
    addRow(QStringLiteral("Ivanov"), 3);
    // index() refuses rows outside the model, so build the bad ones through a
    // second model with room for them.
    TokenTableModel wide;
    for (int i = 0; i < 3; ++i)
        wide.addToken();
    // Row 1 exists among the three rows of wide, but model holds row 0 only, so the index is valid
    // and still out of range.
    EXPECT_FALSE(model.data(wide.index(1, 0), TokenTableModel::LabelRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), TokenTableModel::LabelRole).isValid());
    // 256 lies just below the first published role and 264 lies above the last, 262, so both ends
    // of the role range are probed.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::UserRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::UserRole + 8).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
}

TEST_F(TokenTableModelTest, WritesNothingOutsideTheRowsAndRoles)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    TokenTableModel wide;
    wide.addToken();
    // model is still empty here, so even row 0 is out of range.
    EXPECT_FALSE(model.setData(wide.index(0, 0), QStringLiteral("x"), TokenTableModel::LabelRole));
    addRow(QStringLiteral("Ivanov"), 3);
    // Filling the row may itself emit dataChanged; dropping those signals leaves the count to the
    // refused writes alone.
    changed.clear();
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x"), Qt::UserRole));
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x"), Qt::UserRole + 8));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.data(model.index(0, 0), TokenTableModel::LabelRole).toString(), QStringLiteral("Ivanov"));
}

TEST_F(TokenTableModelTest, ClearAnnouncesTheRemovalOnlyWhenThereAreRows)
{
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.clear();
    EXPECT_EQ(removed.count(), 0);
    addRow(QStringLiteral("a"), 0);
    addRow(QStringLiteral("b"), 1);
    model.clear();
    ASSERT_EQ(removed.count(), 1);
    // rowsRemoved carries parent, first and last, so two rows removed in one step give 0 and 1,
    // both inclusive.
    EXPECT_EQ(removed.first().at(1).toInt(), 0);
    EXPECT_EQ(removed.first().at(2).toInt(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
