/*
 * Gives each token list test an empty global token state and a new controller and model pair, and
 * supplies helpers to wait on events and read one role from the rows.
 */
#include "token_list_fixture.h"

#include "global_vals.h"

#include <QTest>

void TokenListTest::SetUp()
{
    TokenTest::SetUp();
    GlobalVals::instance()->setTokens({});
    GlobalVals::instance()->setCurrentTokenIndex(-1);
    m_model = std::make_unique<TokenTableModel>();
    m_controller = std::make_unique<TokenTableController>(m_model.get());
}

void TokenListTest::TearDown()
{
    // The controller was built on a raw pointer to the model, so it must go first.
    m_controller.reset();
    m_model.reset();
    TokenTest::TearDown();
}

bool TokenListTest::waitUntil(const std::function<bool()>& condition, int deadlineMsecs)
{
    return QTest::qWaitFor(condition, deadlineMsecs);
}

QStringList TokenListTest::column(int role) const
{
    QStringList values;
    for (int row = 0; row < m_model->rowCount(); ++row)
        values << m_model->data(m_model->index(row, 0), role).toString();
    return values;
}
