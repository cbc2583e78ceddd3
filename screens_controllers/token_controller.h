#pragma once

#include "qz_pkcs11_ext.h"

#include <QList>
#include <QObject>
#include <QString>

// PINs, label and initialisation of the token selected in the wizard (the
// current token of GlobalVals), the PIN check behind the wizard's PIN dialog,
// and the ids and labels of the tokens present. Every method opens and
// closes its own token session; failures reach QML only through `error`.
class TokenController : public QObject
{
    Q_OBJECT

public:
    explicit TokenController(QObject* parent = nullptr);

    Q_INVOKABLE bool changeLabel(QString pin, QString label);
    Q_INVOKABLE bool changeAdminPIN(QString pin, QString newPin);
    Q_INVOKABLE bool changeUserPIN(QString pin, QString newPin, bool isSecurityOfficer);
    Q_INVOKABLE bool initToken(QString admPin, QString userPin, QString label, int attemptNumber);
    Q_INVOKABLE bool initCryptoToken2(QString userPin, QString label);
    Q_INVOKABLE bool unlockUserPin(QString pin);
    Q_INVOKABLE QString getCurrentTokenLabel();
    Q_INVOKABLE bool checkPin(QString pin, bool isSO = false);
    Q_INVOKABLE QList<int> slotIds();
    Q_INVOKABLE QString tokenLabel(int slotId);

signals:
    void error(QString msg);

private:
    // Runs a token operation; a failure becomes `error` with "Ошибка\n\n"
    // and the message, and the answer false.
    template <typename Body>
    bool operation(Body&& body);
    // The first input check of initToken that fails, or an empty text.
    static QString initTokenRefusal(const QString& admPin, const QString& userPin, const QString& label,
                                    int attemptNumber);
    void emitError(const QString& message);
};
