#pragma once

#include <QObject>
#include <QString>

// PINs, label and initialisation of the selected token.
// This build provides no token operations.
class TokenController : public QObject
{
    Q_OBJECT

public:
    explicit TokenController(QObject* parent = nullptr);

    Q_INVOKABLE bool checkPin(QString pin, bool isSO = false);

signals:
    void error(QString msg);
};
