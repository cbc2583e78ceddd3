#pragma once

#include "executor.h"

// Domain logon with the password kept on the token.
class NetworkNoPkiExecutor : public Executor
{
    Q_DECLARE_TR_FUNCTIONS(NetworkNoPkiExecutor)

public:
    explicit NetworkNoPkiExecutor(QTextStream* stream);
    void execute() override;

private:
    [[maybe_unused]] QTextStream* m_stream;
};
