/*
 * Logs each message once, on construction; raise() and clone() copy it without logging again.
 */
#include "dvexception.h"

#include "logger.h"

DVException::DVException(const QString& msg)
    : message(msg)
{
    log(LogError, message);
}

DVException::~DVException() = default;

void DVException::raise() const
{
    throw *this;
}

DVException* DVException::clone() const
{
    return new DVException(*this);
}
