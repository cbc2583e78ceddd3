// The KDC name list's editing and cleaning, without a domain.

#include "kdc_host_names_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// A list before and after cleaning; the order of the names counts, since the lists are compared as
// a whole.
struct CleanCase {
    const char* name;
    QStringList before;
    QStringList after;
};

class RemoveInvalidTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(RemoveInvalidTest, FirstOfEachNameStaysTrimmed)
{
    KdcHostNamesModel model(GetParam().before);
    model.removeInvalid();
    EXPECT_EQ(model.names(), GetParam().after);
    EXPECT_EQ(model.rowCount(), GetParam().after.size());
}

// Names are trimmed before they are compared, and the comparison ignores letter case. In
// LaterCaseRepeatsGo four rows become two: the second differs only in case, the third only in
// spaces, and the first spelling stays. Blank rows go altogether.
INSTANTIATE_TEST_SUITE_P(
    Lists, RemoveInvalidTest,
    ::testing::Values(CleanCase { "Empty", {}, {} },
                      CleanCase { "BlankRows", { "", "  ", "dc1.example.test" }, { "dc1.example.test" } },
                      CleanCase { "TrimmedKeepingCase", { "  DC1.Example.test\t" }, { "DC1.Example.test" } },
                      CleanCase { "LaterCaseRepeatsGo", { "dc1.example.test", "DC1.EXAMPLE.TEST", " dc1.example.test ", "dc2" },
                                  { "dc1.example.test", "dc2" } }),
    [](const ::testing::TestParamInfo<CleanCase>& info) { return std::string(info.param.name); });

TEST(KdcHostNamesModel, RowsAreAddedEditedAndRemovedWithTheirSignals)
{
    KdcHostNamesModel model({ "dc1" });
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray> { { Qt::DisplayRole, "name" } }));
    // Attached before addEmpty(), so the single signal counted below shows that adding a row does
    // not report changed data.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.addEmpty();
    EXPECT_EQ(model.names(), (QStringList { "dc1", "" }));
    // This overload takes a row number, not a model index.
    model.setData(1, QStringLiteral("dc2"));
    EXPECT_EQ(model.data(model.index(1), Qt::ToolTipRole).toString(), QStringLiteral("dc2"));
    ASSERT_EQ(changed.size(), 1);
    // Argument 2 of dataChanged is the list of changed roles.
    EXPECT_EQ(changed.first().at(2).value<QVector<int>>(), (QVector<int> { Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole }));
    EXPECT_FALSE(model.data(model.index(1), Qt::DecorationRole).isValid());
    EXPECT_TRUE(model.flags(model.index(0)).testFlag(Qt::ItemIsEditable));

    // The list has two rows here, so 5, 7 and -1 all lie outside it.
    model.setData(5, QStringLiteral("nowhere"));
    model.remove(7);
    model.remove(-1);
    EXPECT_EQ(model.names(), (QStringList { "dc1", "dc2" })) << "rows outside the list change nothing";
    model.remove(0);
    EXPECT_EQ(model.names(), QStringList { "dc2" });
}

} // namespace
