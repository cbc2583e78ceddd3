#pragma once

#include "executor.h"

// Stores what the logon daemon does when the token is pulled out.
class QzGreeterEjectActionExecutor : public Executor
{
    Q_DECLARE_TR_FUNCTIONS(QzGreeterEjectActionExecutor)

public:
    QzGreeterEjectActionExecutor(QTextStream* stream, int action);
    void execute() override;

private:
    QString actionName() const;

    [[maybe_unused]] QTextStream* m_stream;
    int m_action;
};
