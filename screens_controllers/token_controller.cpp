/*
 * Carries out PIN, label and initialisation requests from QML on the token selected in GlobalVals,
 * and answers queries about the tokens present. Methods that change the token run through
 * operation(), which gives true, or an error signal and false; queries call guardedCall
 * themselves, because they return a value of their own. selectedSlot looks the slot up at the time
 * of the call, so a missing selection ends in an exception before a Token is opened.
 */
#include "token_controller.h"

#include "choose_token_screen/pool_task.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "qml_call_guard.h"
#include "token.h"

#include <utility>

namespace {

bool isTokenSelected()
{
    return GlobalVals::instance()->currentTokenIndex() >= 0;
}

TokenInfo selectedToken()
{
    GlobalVals* globals = GlobalVals::instance();
    return globals->token(globals->currentTokenIndex());
}

// The slot of the selected token. An index whose record has gone (the token
// list changed under it) is no selection either: its slot id -1 would name
// an arbitrary slot.
CK_SLOT_ID selectedSlot(const QString& noSelectionText)
{
    const TokenInfo token = selectedToken();
    // The record's slotId can be negative while CK_SLOT_ID is unsigned, so the test must precede
    // the cast.
    if (!isTokenSelected() || token.slotId < 0)
        throw DVException(noSelectionText);
    return static_cast<CK_SLOT_ID>(token.slotId);
}

QString noTokenSelectedText()
{
    return TokenController::tr("Не выбран электронный ключ Orvane");
}

bool isUnformattableModel(const QString& model)
{
    return model == QLatin1String("Orvane GOST 2.0") || model == QLatin1String("Stellon GOST");
}

} // namespace

TokenController::TokenController(QObject* parent) : QObject(parent)
{
}

void TokenController::emitError(const QString& message)
{
    emit error(message);
}

template <typename Body>
bool TokenController::operation(Body&& body)
{
    // The body reports failure by throwing; reaching its end counts as success, and its own result
    // is ignored.
    return guardedCall(tr("Ошибка\n\n"), [this](const QString& m) { emitError(m); }, false, [&] {
        std::forward<Body>(body)();
        return true;
    });
}

bool TokenController::changeLabel(QString pin, QString label)
{
    return operation([&] {
        // The third argument selects the security officer's login, so pin is the administrator's.
        Token token(pin, selectedSlot(noTokenSelectedText()), true);
        token.setLabel(label);
        log(LogInfo, tr("Изменение метки токена ") + label + tr(" [Успех]"));
    });
}

bool TokenController::changeAdminPIN(QString pin, QString newPin)
{
    return operation([&] {
        Token token(pin, selectedSlot(noTokenSelectedText()), true);
        token.setPin(newPin);
        log(LogInfo, tr("Изменение PIN-кода администратора [Успех]"));
    });
}

bool TokenController::changeUserPIN(QString pin, QString newPin, bool isSecurityOfficer)
{
    return operation([&] {
        Token token(pin, selectedSlot(noTokenSelectedText()), isSecurityOfficer);
        // An officer sets a new user PIN without knowing the old one; a user replaces the PIN just
        // given for the login.
        if (isSecurityOfficer)
            token.initPin(newPin);
        else
            token.setPin(newPin);
        log(LogInfo, tr("Изменение PIN-кода пользователя [Успех]"));
    });
}

QString TokenController::initTokenRefusal(const QString& admPin, const QString& userPin, const QString& label,
                                          int attemptNumber)
{
    // Checks go from the token to the typed values and stop at the first failure, so a token that
    // cannot be formatted is refused whatever was typed.
    if (!isTokenSelected())
        return noTokenSelectedText();
    // The GOST kinds report these names in their model field; the product
    // name of the maker's table is another text and would never match.
    if (isUnformattableModel(selectedToken().model))
        return tr("Не поддерживается форматирование электронного ключа Orvane данной модели");
    if (admPin.isEmpty())
        return tr("Не введен PIN-код администратора.");
    if (userPin.isEmpty())
        return tr("Не введен PIN-код пользователя.");
    if (label.isEmpty())
        return tr("Не задана метка электронного ключа Orvane.");
    if (attemptNumber < 1)
        return tr("Некорректное значение максимального количества попыток ввода PIN-кода.");
    return QString();
}

bool TokenController::initToken(QString admPin, QString userPin, QString label, int attemptNumber)
{
    const QString refusal = guardedCall(QString(), [this](const QString& m) { emitError(m); }, QString(), [&] {
        return initTokenRefusal(admPin, userPin, label, attemptNumber);
    });
    if (!refusal.isEmpty()) {
        // A refusal is shown without the error prefix that operation() puts before failures.
        emitError(refusal);
        return false;
    }
    return operation([&] {
        // Read here and copied into the task with the other arguments, so the task does not
        // consult the current selection.
        const CK_SLOT_ID slot = selectedSlot(noTokenSelectedText());
        runPoolTask([slot, admPin, userPin, label, attemptNumber] {
            Token::initToken(slot, admPin, userPin, label, attemptNumber);
        });
    });
}

bool TokenController::initCryptoToken2(QString userPin, QString label)
{
    return operation([&] {
        Token::initTokenKt2(selectedSlot(noTokenSelectedText()), userPin, label);
        log(LogInfo, tr("Инициализация токена Orvane GOST [Успех]"));
    });
}

bool TokenController::unlockUserPin(QString pin)
{
    return operation([&] {
        // As the officer flag shows, pin is the administrator's here; the user's PIN is not asked
        // for.
        Token token(pin, selectedSlot(noTokenSelectedText()), true);
        token.unlockUserPin();
        log(LogInfo, tr("PIN-код пользователя разблокирован [Успех]"));
    });
}

QString TokenController::getCurrentTokenLabel()
{
    return guardedCall(QString(), [this](const QString& m) { emitError(m); }, QString(), [] {
        return isTokenSelected() ? selectedToken().label : QString();
    });
}

bool TokenController::checkPin(QString pin, bool isSO)
{
    return guardedCall(QString(), [this](const QString& m) { emitError(m); }, false, [&] {
        // Returns the check's own answer, which operation() would discard.
        return Token::checkPin(selectedSlot(tr("Не выбран электронный ключ")), pin, isSO);
    });
}

QList<int> TokenController::slotIds()
{
    return guardedCall(QString(), [this](const QString& m) { emitError(m); }, QList<int>(), [] {
        QList<int> ids;
        // Narrowed to int for QML; tokenLabel takes the same number and casts it back.
        for (const CK_SLOT_ID id : Token::slotList())
            ids.append(static_cast<int>(id));
        return ids;
    });
}

QString TokenController::tokenLabel(int slotId)
{
    return guardedCall(QString(), [this](const QString& m) { emitError(m); }, QString(), [slotId] {
        // A negative id would turn into a huge slot number in the cast, so it answers with an
        // empty label.
        return slotId < 0 ? QString() : Token::tokenLabel(static_cast<CK_SLOT_ID>(slotId));
    });
}
