#pragma once

#include "executor.h"

// Local logon with the password kept on the token.
class LocalNoPkiExecutor : public Executor
{
    Q_DECLARE_TR_FUNCTIONS(LocalNoPkiExecutor)

public:
    explicit LocalNoPkiExecutor(QTextStream* stream);
    void execute() override;

private:
    [[maybe_unused]] QTextStream* m_stream;
};
