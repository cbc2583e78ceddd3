#pragma once

#include "executor.h"

// Switches the product's logon-screen theme on or off with the greeter's
// theme tool "qz-greeter.py".
class QzGreeterExecuter : public Executor
{
    Q_DECLARE_TR_FUNCTIONS(QzGreeterExecuter)

public:
    // Whether the theme was asked for on the command line: a tool that
    // cannot start then ends the chain; as the default behind a logon mode
    // it is only a warning, since machines without the greeter have no tool.
    enum class Request { Default, Explicit };

    QzGreeterExecuter(QTextStream* stream, const QString& mode, Request request);
    void execute() override;

private:
    [[maybe_unused]] QTextStream* m_stream;
    QString m_mode;
    Request m_request;
};
