#pragma once

#include <QException>
#include <QString>

// The product's exception: one complete, translated, user-readable message.
// Constructing one logs it at error level, so every failure is in the log
// even when a caller handles it. Deriving from QException lets it cross
// QtConcurrent tasks with its type intact.
class DVException : public QException
{
public:
    explicit DVException(const QString& message);
    DVException(const DVException& other) = default;
    ~DVException() override;

    void raise() const override;
    DVException* clone() const override;

    const QString message;
};
