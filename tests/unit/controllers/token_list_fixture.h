#pragma once

#include "token_fixture.h"
#include "token_table_controller.h"
#include "token_table_model.h"

#include <QStringList>

#include <functional>
#include <memory>

// A store of its own, an empty session state and a token list controller on
// a fresh model; the controller is destroyed (its watcher stopped) before
// the library is finalised.
class TokenListTest : public TokenTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Processes events until the condition holds or a generous deadline
    // passes; whether it held.
    static bool waitUntil(const std::function<bool()>& condition, int deadlineMsecs = 60000);
    // The model's column values of one role, row by row.
    QStringList column(int role) const;

    std::unique_ptr<TokenTableModel> m_model;
    std::unique_ptr<TokenTableController> m_controller;
};
