// The checked lists: counting, unchanged values, removing and clearing.
#include "checked_list_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(CheckedList, CheckChangesTheCountUnchangedValuesAreRefusedAndClearResets)
{
    CheckedListModel list;
    QSignalSpy counted(&list, &CheckedListModel::checkedCountChanged);
    EXPECT_EQ(list.append(false, "a", QByteArray("A")).row(), 0);
    EXPECT_EQ(list.append(true, "b", QByteArray("B")).row(), 1);
    list.append(false, "c", QByteArray("C"));
    EXPECT_EQ(list.checkedCount(), 1);
    // Three appends give one signal, because only the checked "b" changes the count.
    EXPECT_EQ(counted.count(), 1);

    struct Case {
        int row;
        int role;
        QVariant value;
        bool changed;
        int count;
    };
    // The cases run in order on one list and build on each other. Only "b" is checked at first:
    // checking row 0 gives 2, repeating it is refused, and unchecking row 1 gives 1. A role the
    // list does not take and row 7, past the end, are refused too.
    const Case cases[] = {
        {0, CheckedListModel::kCheckRole, true, true, 2},
        {0, CheckedListModel::kCheckRole, true, false, 2},
        {1, CheckedListModel::kCheckRole, false, true, 1},
        {1, CheckedListModel::kCheckRole, false, false, 1},
        {2, CheckedListModel::kNameRole, QStringLiteral("c"), false, 1},
        {2, CheckedListModel::kNameRole, QStringLiteral("c2"), true, 1},
        {2, CheckedListModel::kValueRole, QByteArray("C"), false, 1},
        {2, CheckedListModel::kValueRole, QByteArray("C2"), true, 1},
        {2, Qt::ToolTipRole, QStringLiteral("x"), false, 1},
        {7, CheckedListModel::kCheckRole, true, false, 1},
    };
    for (const Case& c : cases) {
        // Row and role share one number: row 2 with Qt::ToolTipRole, which is 3, reads 2003.
        SCOPED_TRACE(c.row * 1000 + c.role);
        EXPECT_EQ(list.setData(list.index(c.row), c.value, c.role), c.changed);
        EXPECT_EQ(list.checkedCount(), c.count);
        if (c.changed && c.row < list.rowCount()) {
            EXPECT_EQ(list.data(list.index(c.row), c.role), c.value);
        }
    }
    EXPECT_EQ(list.roleNames().value(10), "check");
    EXPECT_EQ(list.roleNames().value(0), "name");
    EXPECT_EQ(list.roleNames().value(257), "value");
    EXPECT_EQ(list.findValue(QByteArray("C2"), CheckedListModel::kValueRole).row(), 2);
    EXPECT_FALSE(list.findValue(QByteArray("none"), CheckedListModel::kValueRole).isValid());
    // The cases above left "a" as the only checked entry, which is also why it alone survives the
    // removal below.
    EXPECT_EQ(list.checkedValues(), QVariantList {QByteArray("A")});
    EXPECT_FALSE(list.valueAt(-1).isValid());
    EXPECT_FALSE(list.valueAt(3).isValid());

    list.removeUncheckedNodes();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.data(list.index(0), CheckedListModel::kNameRole).toString(), "a");
    EXPECT_EQ(list.checkedCount(), 1);

    counted.clear();
    list.clear();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.checkedCount(), 0);
    EXPECT_EQ(counted.count(), 1);
    list.clear();
    // The first clear() took the count from 1 to 0 and signalled; the second finds it at 0 already
    // and stays silent.
    EXPECT_EQ(counted.count(), 1);
}

TEST(CheckedList, UncheckingEveryEntryAndRemovingLeavesAnEmptyList)
{
    CheckedListModel list;
    list.append(true, "/a", "/a");
    list.append(true, "/b", "/b");
    list.setData(list.index(0), false, CheckedListModel::kCheckRole);
    list.setData(list.index(1), false, CheckedListModel::kCheckRole);
    // Both neighbouring rows must go in one call. A removal that stepped past the row moving up
    // into the gap would leave "/b" behind.
    list.removeUncheckedNodes();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.checkedCount(), 0);
}

} // namespace
