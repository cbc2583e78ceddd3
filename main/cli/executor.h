#pragma once

#include <QCoreApplication>
#include <QString>

#include <memory>

class QTextStream;

// Thrown by an executor whose job cannot go on, and caught only where the
// chain was started: the process then ends with this status through the one
// exit path of the console mode (streams flushed, caches synced), never by
// exit() from inside a job.
struct ChainEnd {
    int status;
};

// Ends the running chain with the status.
[[noreturn]] void endChain(int status);

// Writes one line for the console user: the text, a line break, a flush.
void printLine(QTextStream* stream, const QString& text);

// One console job. A chain is a head of this class itself, which does no work,
// followed by concrete executors; each does its work and then hands on to the
// rest of the chain with executeNext().
class Executor
{
    Q_DECLARE_TR_FUNCTIONS(Executor)

public:
    Executor();
    virtual ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Appends at the end of the chain this executor belongs to.
    void appendNext(std::shared_ptr<Executor> executor);
    void setMessage(const QString& message);
    // Logs the message (level 6) unless it is empty.
    void printMessage() const;
    bool hasNext() const;
    // Runs the rest of the chain: the next executor leaves it and runs, and
    // runs the ones behind it in turn.
    void executeNext();
    virtual void execute();
    // Switches the terminal echo of standard input.
    static void setStdinEcho(bool enable);

protected:
    const QString m_title;

private:
    QString m_message;
    std::shared_ptr<Executor> m_next;
};
