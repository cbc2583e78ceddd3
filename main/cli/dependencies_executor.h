#pragma once

#include "executor.h"

// Prints the packages a domain logon still needs on this machine.
class DependenciesExecutor : public Executor
{
    Q_DECLARE_TR_FUNCTIONS(DependenciesExecutor)

public:
    explicit DependenciesExecutor(QTextStream* stream);
    void execute() override;

private:
    QTextStream* m_stream;
};
