/*
 * Links console jobs into a singly linked chain and runs them one after another. appendNext()
 * walks to the tail, executeNext() unlinks the follower and runs it, and endChain() leaves the
 * nested execute() calls by throwing ChainEnd.
 */
#include "executor.h"

#include "logger.h"

#include <QTextStream>

#include <termios.h>
#include <unistd.h>

void endChain(int status)
{
    throw ChainEnd{ status };
}

void printLine(QTextStream* stream, const QString& text)
{
    *stream << text << "\n";
    stream->flush();
}

Executor::Executor() : m_title(tr("Ошибка сессии удаленного доступа(%1).\n\n")) {}

Executor::~Executor() = default;

void Executor::appendNext(std::shared_ptr<Executor> executor)
{
    Executor* last = this;
    while (last->m_next)
        last = last->m_next.get();
    last->m_next = std::move(executor);
}

void Executor::setMessage(const QString& message)
{
    m_message = message;
}

void Executor::printMessage() const
{
    if (!m_message.isEmpty())
        log(LogInfo, m_message);
}

bool Executor::hasNext() const
{
    return m_next != nullptr;
}

void Executor::executeNext()
{
    if (!m_next)
        return;
    // The local pointer keeps the job alive while its execute() runs, because the next line drops
    // this executor's own reference to it.
    const std::shared_ptr<Executor> next = m_next;
    m_next = next->m_next;
    next->execute();
}

void Executor::execute()
{
    executeNext();
}

void Executor::setStdinEcho(bool enable)
{
    termios attributes {};
    if (tcgetattr(STDIN_FILENO, &attributes) != 0)
        return;
    if (enable)
        attributes.c_lflag |= ECHO;
    else
        attributes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &attributes);
}
