// The token list kept current: the records in GlobalVals, the rows of the
// model, the current token, the watcher following tokens plugged and pulled
// by another process, and refreshes that never let an older result win.

#include "token_list_fixture.h"

#include "global_vals.h"
#include "qzemu_call_hook.h"

#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <optional>

namespace {

// Put before the reader's own error text, so a failed refresh reports both.
const QString kListErrorPrefix = QStringLiteral("Ошибка в процессе получения списка электронных ключей Orvane.\n\n");

struct ApplicationCase {
    const char* reportedModel;
    // No value means the model is left out of the list altogether, which differs from a row with
    // some default application.
    std::optional<QString> application;
};

class ApplicationColumnTest : public ::testing::TestWithParam<ApplicationCase>
{
};

TEST_P(ApplicationColumnTest, FollowsTheReportedModelExactly)
{
    EXPECT_EQ(TokenTableController::applicationOf(QString::fromUtf8(GetParam().reportedModel)), GetParam().application);
}

// Matching is exact and case-sensitive. "PRO" and "Orvane Flash2" have their own results, while
// "pro" and "Orvane flash2" fall through to "PKI" like an ordinary model.
INSTANTIATE_TEST_SUITE_P(
    Models, ApplicationColumnTest,
    ::testing::Values(ApplicationCase{"Orvane Flash2", std::nullopt}, ApplicationCase{"PRO", QStringLiteral("PRO")},
                      ApplicationCase{"Stellon GOST", QStringLiteral("ГОСТ")},
                      ApplicationCase{"Orvane GOST 2.0", QStringLiteral("ГОСТ")},
                      ApplicationCase{"Orvane DS", QStringLiteral("STORAGE")},
                      ApplicationCase{"Orvane Lumen", QStringLiteral("PKI")},
                      ApplicationCase{"pro", QStringLiteral("PKI")},
                      ApplicationCase{"Orvane flash2", QStringLiteral("PKI")}));

using TokenTableControllerTest = TokenListTest;

// Counts the watcher's polls of the token library while it lives. The count
// itself is static: the watcher's thread may still be inside the hook when
// the counter goes.
class PollCounter
{
public:
    // The starting value is taken before the hook is set, so count() covers only the polls made
    // since construction.
    PollCounter() : m_start(s_calls.load()) { qzemu_set_call_hook(&PollCounter::hook, nullptr); }
    ~PollCounter() { qzemu_set_call_hook(nullptr, nullptr); }
    // Copying is barred because the destructor of a copy would remove the hook while the original
    // still counts.
    PollCounter(const PollCounter&) = delete;
    PollCounter& operator=(const PollCounter&) = delete;
    int count() const { return s_calls.load() - m_start; }

private:
    static void hook(const char* function, void*)
    {
        // The hook is given the name of the library function called; only the watcher's wait for
        // slot events is counted.
        if (std::strcmp(function, "C_WaitForSlotEvent") == 0)
            ++s_calls;
    }
    // Atomic because the watcher's thread increments it while the test's thread reads it.
    static inline std::atomic<int> s_calls {0};
    const int m_start;
};

// Five tokens are read but four get rows. "Orvane Flash2" is the record at index 3, so the keys
// run 0, 1, 2, 4, and row 3 must show the data of record 4. Using the row number as a record index
// would pick the wrong token.
TEST_F(TokenTableControllerTest, ListsEveryTokenButTheLeftOutModelWithItsRecordIndexAsKey)
{
    for (const char* model : {"Orvane Lumen", "PRO", "Stellon GOST", "Orvane Flash2", "Orvane DS"})
        addToken(QString::fromUtf8(model), {QStringLiteral("--label"), QStringLiteral("L-%1").arg(model)});
    QSignalSpy found(m_controller.get(), &TokenTableController::tokenFound);

    EXPECT_EQ(m_controller->updateTokenList(), 5);

    // One signal per refresh, however many tokens were found.
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(column(TokenTableModel::ApplicationRole),
              (QStringList{"PKI", "PRO", QStringLiteral("ГОСТ"), "STORAGE"}));
    EXPECT_EQ(column(TokenTableModel::KeyRole), (QStringList{"0", "1", "2", "4"}));
    EXPECT_EQ(column(TokenTableModel::LabelRole),
              (QStringList{"L-Orvane Lumen", "L-PRO", "L-Stellon GOST", "L-Orvane DS"}));
    const TokenInfo ds = GlobalVals::instance()->token(4);
    EXPECT_EQ(m_model->data(m_model->index(3, 0), TokenTableModel::ModelRole).toString(), ds.productName);
    EXPECT_EQ(m_model->data(m_model->index(3, 0), TokenTableModel::SerialNumberRole).toString(), ds.serialNumber);
    EXPECT_EQ(m_model->data(m_model->index(3, 0), TokenTableModel::ModelNumberRole).toString(), ds.modelNumber);
    EXPECT_EQ(m_model->data(m_model->index(3, 0), TokenTableModel::FreeMemoryRole).toString(), ds.memory);
    EXPECT_FALSE(ds.memory.isEmpty());
}

TEST_F(TokenTableControllerTest, NoTokenEmptiesTheListAndSaysSo)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    ASSERT_EQ(m_controller->updateTokenList(), 1);
    // The token is pulled without telling the controller, so only the next refresh can notice it.
    ctl({QStringLiteral("remove"), QStringLiteral("--slot-id"), QString::number(slot)});
    QSignalSpy notFound(m_controller.get(), &TokenTableController::tokenNotFound);

    EXPECT_EQ(m_controller->updateTokenList(), 0);

    EXPECT_EQ(notFound.count(), 1);
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_TRUE(GlobalVals::instance()->tokens().isEmpty());
}

TEST_F(TokenTableControllerTest, OnlyTheLeftOutModelCountsButShowsNoRowToSelect)
{
    addToken(QStringLiteral("Orvane Flash2"));
    // The result counts records, not rows: the left-out token gives 1 here although the model
    // stays empty.
    EXPECT_EQ(m_controller->updateTokenList(), 1);
    EXPECT_EQ(m_model->rowCount(), 0);
    m_controller->setCurrentIndex(0);
    EXPECT_EQ(m_controller->getCurrentIndex(), -1);
}

// A row to select and the record index that must be current afterwards, -1 for none.
struct SelectionCase {
    int row;
    int expectedCurrent;
};

class SelectionTest : public TokenListTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(SelectionTest, ARowSelectsItsRecordAndNothingElseChangesTheCurrentToken)
{
    // Row 0 is the record at index 1: the left-out model sits at index 0.
    addToken(QStringLiteral("Orvane Flash2"));
    addToken(QStringLiteral("Orvane Lumen"));
    addToken(QStringLiteral("PRO"));
    ASSERT_EQ(m_controller->updateTokenList(), 3);
    // Starts from no selection, so that -1 afterwards shows that the call selected nothing.
    GlobalVals::instance()->setCurrentTokenIndex(-1);
    m_controller->setCurrentIndex(GetParam().row);
    EXPECT_EQ(m_controller->getCurrentIndex(), GetParam().expectedCurrent);
}

// Rows 0 and 1 map to records 1 and 2. Rows -1 and 2 lie just outside the two rows and must select
// nothing.
INSTANTIATE_TEST_SUITE_P(Rows, SelectionTest,
                         ::testing::Values(SelectionCase{0, 1}, SelectionCase{1, 2}, SelectionCase{-1, -1},
                                           SelectionCase{2, -1}));

TEST_F(TokenTableControllerTest, AFailedReadKeepsTheRecordsAndRowsAndReportsWithThePrefix)
{
    addToken(QStringLiteral("Orvane Lumen"));
    ASSERT_EQ(m_controller->updateTokenList(), 1);
    // The fault is added after one good refresh, so there are records and a row to lose.
    addFault(QStringLiteral("C_GetSlotList"), CKR_DEVICE_ERROR);
    QSignalSpy errors(m_controller.get(), &TokenTableController::error);

    // A failed read returns the number of records kept, not 0, so the result alone doesn't tell a
    // caller that it failed.
    EXPECT_EQ(m_controller->updateTokenList(), 1);

    ASSERT_EQ(errors.count(), 1);
    const QString message = errors.first().first().toString();
    EXPECT_TRUE(message.startsWith(kListErrorPrefix + QStringLiteral("Ошибка в процессе получения"))) << message.toStdString();
    EXPECT_EQ(m_model->rowCount(), 1);
    EXPECT_EQ(GlobalVals::instance()->tokens().size(), 1);
}

TEST_F(TokenTableControllerTest, WatcherFollowsTokensPluggedAndPulledByAnotherProcess)
{
    const CK_SLOT_ID first = addToken(QStringLiteral("Orvane Lumen"), {QStringLiteral("--label"), QStringLiteral("first")});
    m_controller->startWatching();
    ASSERT_TRUE(m_controller->isWatching());
    // No updateTokenList was called: startWatching fills the list itself before it returns.
    ASSERT_EQ(m_model->rowCount(), 1);
    m_controller->setCurrentIndex(0);

    addToken(QStringLiteral("PRO"), {QStringLiteral("--label"), QStringLiteral("second")});
    // The watcher notices the token on its own thread, so the new row has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return m_model->rowCount() == 2; }));
    // A refresh leaves the current token alone; re-selecting is the screen's job.
    EXPECT_EQ(m_controller->getCurrentIndex(), 0);

    ctl({QStringLiteral("remove"), QStringLiteral("--slot-id"), QString::number(first)});
    ASSERT_TRUE(waitUntil([&] { return m_model->rowCount() == 1; }));
    EXPECT_EQ(column(TokenTableModel::LabelRole), QStringList{QStringLiteral("second")});
    // The index is a position, not a token: with "first" gone, the unchanged 0 now stands for
    // "second".
    EXPECT_EQ(m_controller->getCurrentIndex(), 0);

    // The same token goes back into its old slot, which the watcher must report as it did a new
    // one.
    ctl({QStringLiteral("insert"), QStringLiteral("--slot-id"), QString::number(first)});
    ASSERT_TRUE(waitUntil([&] { return m_model->rowCount() == 2; }));

    m_controller->stopWatching();
    EXPECT_FALSE(m_controller->isWatching());
}

TEST_F(TokenTableControllerTest, AWatcherWhosePollAlwaysFailsRefreshesOnceAndKeepsWatching)
{
    addToken(QStringLiteral("Orvane Lumen"));
    addFault(QStringLiteral("C_WaitForSlotEvent"), CKR_FUNCTION_FAILED);
    QSignalSpy refreshes(m_controller.get(), &TokenTableController::tokenFound);
    m_controller->startWatching();
    // The first refresh is the one startWatching makes, the second comes from the first failed
    // poll.
    ASSERT_TRUE(waitUntil([&] { return refreshes.count() >= 2; }));

    // Ten more failed polls: one refresh per run of failures, not one per
    // poll.
    const PollCounter polls;
    ASSERT_TRUE(waitUntil([&] { return polls.count() >= 10; }));
    EXPECT_EQ(refreshes.count(), 2);
    EXPECT_TRUE(m_controller->isWatching());

    // Once polls succeed again, the new token must show up without a restart, which proves that
    // the watching loop outlived the failures.
    ctl({QStringLiteral("clear-faults")});
    addToken(QStringLiteral("PRO"));
    EXPECT_TRUE(waitUntil([&] { return m_model->rowCount() == 2; }));
}

TEST_F(TokenTableControllerTest, StartTwiceRunsOneWatcherAndStopWithoutStartReturns)
{
    // Stopping with no watcher running must return at once instead of waiting for a thread.
    m_controller->stopWatching();
    EXPECT_FALSE(m_controller->isWatching());
    m_controller->startWatching();
    // The second start must not add another watcher, as the single stop below has to end the
    // watching.
    m_controller->startWatching();
    EXPECT_TRUE(m_controller->isWatching());
    m_controller->stopWatching();
    EXPECT_FALSE(m_controller->isWatching());
}

TEST_F(TokenTableControllerTest, HundredsOfStartsAndStopsNeverHangOrLeaveAWatcher)
{
    addToken(QStringLiteral("Orvane Lumen"));
    for (int i = 0; i < 300; ++i) {
        // Every third round only refreshes, so its stop finds no watcher; the other rounds stop
        // one that was started just before.
        if (i % 3 == 0)
            m_controller->updateTokenList();
        else
            m_controller->startWatching();
        // Events are processed only in every fifth round, so the other stops run without the event
        // loop having had a turn in between.
        if (i % 5 == 0)
            QCoreApplication::processEvents();
        m_controller->stopWatching();
        ASSERT_FALSE(m_controller->isWatching()) << "round " << i;
    }
    EXPECT_EQ(m_model->rowCount(), 1);
}

// The outer read may have seen only the first token. If its result were applied after the nested
// one, the list would drop back to one row, so both the rows and the records must end at 2.
TEST_F(TokenTableControllerTest, ARefreshAskedForDuringAReadMakesTheNewestResultWin)
{
    addToken(QStringLiteral("Orvane Lumen"));
    bool nestedDone = false;
    // Runs while the outer read's task is on the pool and this thread
    // processes events: a token arrives and a second refresh is asked for.
    QTimer::singleShot(0, [&] {
        addToken(QStringLiteral("PRO"));
        m_controller->updateTokenList();
        nestedDone = true;
    });
    m_controller->updateTokenList();
    // Covers the case where the outer call returned before the timer fired.
    ASSERT_TRUE(waitUntil([&] { return nestedDone; }));
    EXPECT_EQ(m_model->rowCount(), 2);
    EXPECT_EQ(GlobalVals::instance()->tokens().size(), 2);
    m_controller->stopWatching();
}

} // namespace
