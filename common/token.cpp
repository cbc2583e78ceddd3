/*
 * Keeps one PKCS#11 session open on one slot for the life of a Token, and offers static operations
 * that need only a slot id. The constructors all go through open(), which resolves a position to a
 * slot id, opens the session and then logs in; closeSession() undoes this in reverse. A zero
 * m_session means there is no session, and m_loggedIn says whether a logout is due. A failure to
 * open, log in, change a PIN or initialise throws DVException, while the attribute calls and the
 * slot list and label readers return a fallback, false or the raw code. Byte copies of PINs are
 * overwritten before the return code is examined, because the next step may throw.
 */
#include "token.h"

#include "dvexception.h"
#include "logger.h"
#include "pkcs11_errors.h"
#include "scoped_session.h"
#include "token_models.h"
#include "token_support.h"

#include <cstring>
#include <limits>

using namespace TokenSupport;

namespace {

// PKCS#11 refuses to open a session without CKF_SERIAL_SESSION. The read/write flag is needed to
// change PINs and to create, alter or destroy token objects.
constexpr CK_FLAGS SessionFlags = CKF_SERIAL_SESSION | CKF_RW_SESSION;

CK_USER_TYPE userType(bool isSecurityOfficer)
{
    return isSecurityOfficer ? CKU_SO : CKU_USER;
}

// The library takes non-const pointers. data() detaches a shared array first, so the pointer
// refers to this array's own buffer and holds until the array is changed or destroyed.
CK_UTF8CHAR_PTR utf8Ptr(QByteArray& bytes)
{
    return reinterpret_cast<CK_UTF8CHAR_PTR>(bytes.data());
}

CK_ULONG byteCount(const QByteArray& bytes)
{
    return static_cast<CK_ULONG>(bytes.size());
}

CK_TOKEN_INFO zeroedTokenInfo()
{
    CK_TOKEN_INFO info;
    std::memset(&info, 0, sizeof info);
    return info;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and the session
// ---------------------------------------------------------------------------

Token::Token(CK_SLOT_ID slotId)
    : m_slotId(slotId)
{
    open(false, std::nullopt);
}

Token::Token(const QString& pin, CK_SLOT_ID slotId, bool isSecurityOfficer)
    : m_pin(pin)
    , m_slotId(slotId)
    , m_isSecurityOfficer(isSecurityOfficer)
{
    open(true, std::nullopt);
}

Token::Token(AtPosition position)
    : m_slotIndex(position.index)
{
    open(false, position.index);
}

Token::Token(const QString& pin, AtPosition position, bool isSecurityOfficer)
    : m_pin(pin)
    , m_slotIndex(position.index)
    , m_isSecurityOfficer(isSecurityOfficer)
{
    open(true, position.index);
}

Token::~Token()
{
    closeSession();
    // Overwrite the PIN's characters before the string is released.
    m_pin.fill(QChar(0));
    m_pin.clear();
}

// The order matters: the slot id must be known before the session is opened, and the session must
// exist before the login. Whichever step throws, no session stays open.
void Token::open(bool withLogin, std::optional<int> position)
{
    // An empty PIN is refused before the library is asked anything.
    if (withLogin && m_pin.isEmpty())
        throw DVException(tr("PIN-код не задан!"));
    if (position)
        m_slotId = slotIdByIndex(*position);
    openSession();
    if (!withLogin)
        return;
    try {
        login(m_pin, m_isSecurityOfficer);
    } catch (...) {
        // The destructor of a half-built object never runs.
        closeSession();
        // The caller gets the login error itself. closeSession() made no logout call, since
        // m_loggedIn is still false at this point.
        throw;
    }
}

void Token::openSession()
{
    const CK_RV rv = C_OpenSession(m_slotId, SessionFlags, nullptr, nullptr, &m_session);
    if (rv != CKR_OK) {
        // Zero is the invalid handle in PKCS#11, so closeSession() will do nothing whatever the
        // failed call wrote here.
        m_session = 0;
        throw DVException(pkcs11ErrorMessage(tr("Ошибка доступа к электронному ключу Orvane. Код возврата: %1 (%2)"), rv));
    }
    log(LogInfo, tr("Открытие сессии обмена с токеном [Успех]"));
}

void Token::login(const QString& pin, bool isSecurityOfficer)
{
    if (pin.isEmpty())
        throw DVException(tr("PIN-код не задан!"));
    QByteArray bytes = pinBytes(pin);
    const CK_RV rv = C_Login(m_session, userType(isSecurityOfficer), utf8Ptr(bytes), byteCount(bytes));
    bytes.fill('\0');
    if (rv == CKR_PIN_INCORRECT)
        throw DVException(tr("Неправильный PIN-код"));
    // This includes CKR_USER_ALREADY_LOGGED_IN, which the library returns when another session of
    // the program has logged in to the same token. m_loggedIn then stays false, so this object
    // will not end a login it did not make.
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка авторизации на электронном ключе Orvane. Код возврата: %1 (%2)"), rv));
    m_loggedIn = true;
}

void Token::closeSession()
{
    if (m_session == 0)
        return;
    // The logout has to come first, as it needs a session that is still open.
    if (m_loggedIn)
        C_Logout(m_session);
    C_CloseSession(m_session);
    m_session = 0;
    m_loggedIn = false;
    log(LogInfo, tr("Закрытие сессии обмена с токеном [Успех]"));
}

// ---------------------------------------------------------------------------
// PIN, label, unblocking
// ---------------------------------------------------------------------------

void Token::setPin(const QString& newPin)
{
    // The old PIN is the one given to the constructor, so the object must have been made with a
    // PIN. C_SetPIN changes the PIN of whichever role is logged in.
    QByteArray oldBytes = pinBytes(m_pin);
    QByteArray newBytes = pinBytes(newPin);
    const CK_RV rv = C_SetPIN(m_session, utf8Ptr(oldBytes), byteCount(oldBytes), utf8Ptr(newBytes), byteCount(newBytes));
    oldBytes.fill('\0');
    newBytes.fill('\0');
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка в процессе установки PIN-кода. Код возврата: %1 (%2)"), rv));
}

// Sets the user's PIN, not the security officer's. The standard allows C_InitPIN only in a session
// where the security officer is logged in; initToken() uses it that way.
void Token::initPin(const QString& newPin)
{
    QByteArray bytes = pinBytes(newPin);
    const CK_RV rv = C_InitPIN(m_session, utf8Ptr(bytes), byteCount(bytes));
    bytes.fill('\0');
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка в процессе установки PIN-кода. Код возврата: %1 (%2)"), rv));
}

void Token::setLabel(const QString& label)
{
    // The byte count, not the character count: a non-ASCII label would
    // otherwise be cut inside a character.
    QByteArray bytes = paddedLabel(label);
    const CK_RV rv = QZ_SetLabel(m_slotId, utf8Ptr(bytes), byteCount(bytes));
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка в процессе установки метки. Код возврата: %1 (%2)"), rv));
}

void Token::unlockUserPin()
{
    const CK_RV rv = QZ_PKI_UnlockUserPIN(m_slotId);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Разблокировка PIN-кода пользователя невозможна! Код возврата: %1 (%2)"), rv));
}

bool Token::checkPin(const QString& pin) const
{
    // The user PIN is checked whatever role this object logged in with. The static overload opens
    // a session of its own and does not use m_session.
    return checkPin(m_slotId, pin, false);
}

CK_TOKEN_INFO Token::tokenInfo() const
{
    CK_TOKEN_INFO info = zeroedTokenInfo();
    const CK_RV rv = C_GetTokenInfo(m_slotId, &info);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Не удалось получить информацию по электронному ключу Orvane. Код возврата: %1 (%2)"), rv));
    return info;
}

// ---------------------------------------------------------------------------
// Object attributes
// ---------------------------------------------------------------------------

QString Token::getAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const
{
    // Read in two calls: with a null pointer the library only reports the length, then the second
    // call fills a buffer of that size. An empty result therefore means either an empty value or a
    // failed read, and only the log tells them apart.
    CK_ATTRIBUTE attribute = {type, nullptr, 0};
    CK_RV rv = C_GetAttributeValue(m_session, object, &attribute, 1);
    QByteArray value;
    if (rv == CKR_OK) {
        value = QByteArray(static_cast<int>(attribute.ulValueLen), '\0');
        attribute.pValue = value.data();
        rv = C_GetAttributeValue(m_session, object, &attribute, 1);
    }
    if (rv != CKR_OK) {
        log(LogError, pkcs11ErrorMessage(tr("Ошибка поиска атрибута. Код возврата: %1 (%2)"), rv));
        return QString();
    }
    value.resize(static_cast<int>(attribute.ulValueLen));
    // With the length given: Qt 5's conversion of a whole QByteArray stops at
    // the first NUL byte, and every byte of the value counts.
    return QString::fromUtf8(value.constData(), value.size());
}

CK_ULONG Token::getULongAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const
{
    CK_ULONG value = 0;
    // The length passed in is the room available, so an attribute longer than a CK_ULONG fails
    // instead of overrunning the variable. The caller sees a failure as the largest CK_ULONG and
    // must compare with that before using the number.
    CK_ATTRIBUTE attribute = {type, &value, sizeof value};
    if (C_GetAttributeValue(m_session, object, &attribute, 1) != CKR_OK) {
        log(LogError, tr("Ошибка чтения атрибута на токене "));
        return std::numeric_limits<CK_ULONG>::max();
    }
    return value;
}

// Unlike setAttribute(), this hands the return code back and logs nothing, so the caller has to
// check it. The value is stored as UTF-8 without a terminating NUL.
CK_RV Token::setStringAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, const QString& value)
{
    QByteArray bytes = value.toUtf8();
    CK_ATTRIBUTE attribute = {type, bytes.data(), byteCount(bytes)};
    return C_SetAttributeValue(m_session, object, &attribute, 1);
}

bool Token::setULongAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, CK_ULONG value)
{
    return setAttribute(object, type, &value, sizeof value);
}

bool Token::setAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, const void* value, CK_ULONG length)
{
    // The library does not write through pValue when setting.
    CK_ATTRIBUTE attribute = {type, const_cast<void*>(value), length};
    if (C_SetAttributeValue(m_session, object, &attribute, 1) != CKR_OK) {
        log(LogError, tr("Ошибка установки атрибута на токене "));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Slots
// ---------------------------------------------------------------------------

QVector<CK_SLOT_ID> Token::slotList()
{
    // A failed read and a machine with no token both give an empty list; only the failure is
    // logged.
    const SlotListResult result = readSlotList();
    if (result.rv != CKR_OK) {
        log(LogWarning, tr("Ошибка получения списка слотов. Код возврата %1").arg(result.rv));
        return {};
    }
    return result.ids;
}

CK_SLOT_ID Token::slotIdByIndex(int index)
{
    // The list is read afresh, so a position is only as good as the set of tokens present now.
    // With ids {3, 7}, index 1 gives slot 7 and index 2 is refused. An empty list is tested before
    // the range, so that a missing token is not reported as a wrong slot.
    const SlotListResult result = readSlotList();
    if (result.failedCall == SlotListCall::Count)
        throw DVException(pkcs11ErrorMessage(tr("Не получен список слотов. Код возврата: %1 (%2)"), result.rv));
    if (result.failedCall == SlotListCall::List)
        throw DVException(pkcs11ErrorMessage(tr("Не получен идентификатор слота. Код возврата: %1 (%2)"), result.rv));
    if (result.ids.isEmpty())
        throw DVException(tr("Электронный ключ Orvane не найден!"));
    if (index < 0 || index >= result.ids.size())
        throw DVException(tr("Неверный слот!"));

    const CK_SLOT_ID slotId = result.ids.at(index);
    CK_TOKEN_INFO info = zeroedTokenInfo();
    const CK_RV rv = C_GetTokenInfo(slotId, &info);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Не удалось получить информацию по электронному ключу Orvane. Код возврата: %1 (%2)"), rv));
    // The model field has a fixed width and no terminating NUL, so its size is passed explicitly;
    // the padding goes along with it.
    const QByteArray model(reinterpret_cast<const char*>(info.model), sizeof info.model);
    if (!isAcceptedByPosition(model))
        throw DVException(tr("Некорректный тип электронного ключа Orvane"));
    return slotId;
}

QString Token::tokenLabel(CK_SLOT_ID slotId)
{
    CK_TOKEN_INFO info = zeroedTokenInfo();
    const CK_RV rv = C_GetTokenInfo(slotId, &info);
    if (rv != CKR_OK) {
        // The slot is written in hexadecimal, padded with blanks to four places: slot 10 appears
        // as "   a".
        log(LogWarning, tr("Ошибка получения метки электронного ключа в слоте %1. Код возврата %2")
                            .arg(slotId, 4, 16, QLatin1Char(' '))
                            .arg(rv));
        return QString();
    }
    const QString label = fixedFieldText(info.label);
    // A token without a label is shown by its model, so an empty result normally means that the
    // token could not be read.
    return label.isEmpty() ? fixedFieldText(info.model) : label;
}

// ---------------------------------------------------------------------------
// PIN check and counters
// ---------------------------------------------------------------------------

bool Token::checkPin(CK_SLOT_ID slotId, const QString& pin, bool isSecurityOfficer)
{
    // The answer is never false: a PIN that fits gives true, and anything else throws with a
    // message for the user.
    if (pin.isEmpty())
        throw DVException(tr("Неверный PIN-код "));

    ScopedSession session;
    CK_RV rv = session.open(slotId);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка открытия сессии обмена с электронным ключом Orvane. Код возврата: %1 (%2)"), rv));

    QByteArray bytes = pinBytes(pin);
    rv = C_Login(session.handle(), userType(isSecurityOfficer), utf8Ptr(bytes), byteCount(bytes));
    bytes.fill('\0');
    if (rv == CKR_OK) {
        // Login state is shared by all sessions the program has on the token, so the check must
        // not leave it logged in.
        C_Logout(session.handle());
        log(LogInfo, tr("Проверка PIN-кода [Успех]"));
        return true;
    }
    if (rv == CKR_PIN_INCORRECT || rv == CKR_PIN_INVALID) {
        // Read after the refused login, so that the number reflects this attempt. A limit of 0
        // covers both a token kind without counters and a failed counter read; the message then
        // leaves out the attempts.
        const PinCounters counters = readPinCounters(slotId, isSecurityOfficer);
        QString message = tr("Ошибка авторизации на электронном ключе Orvane, %1.").arg(errorDescription(rv));
        if (counters.limit != 0)
            message += tr("\nОсталось попыток ввода %1").arg(counters.remaining);
        throw DVException(message);
    }
    throw DVException(pkcs11ErrorMessage(tr("Ошибка авторизации на электронном ключе Orvane. Код возврата: %1 (%2)"), rv));
}

PinCounters Token::readPinCounters(CK_SLOT_ID slotId, bool isSecurityOfficer)
{
    CK_TOKEN_INFO info = zeroedTokenInfo();
    CK_RV rv = C_GetTokenInfo(slotId, &info);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Не удалось получить информацию по электронному ключу Orvane. Код возврата: %1 (%2)"), rv));

    PinCounters counters;
    // The model decides which library call is used and how its record is read. The Pki call is
    // told the role and returns one pair, the Gost record has a count for each role under one
    // common limit, and the Ds record has a count and a limit for each role.
    switch (pinCounterKindOf(fixedFieldText(info.model))) {
    case PinCounterKind::None:
        return counters;
    case PinCounterKind::Pki: {
        QZ_PKI_PIN_COUNTERS record = {};
        rv = QZ_PKI_ReadPinCounters(slotId, userType(isSecurityOfficer), &record);
        counters = {record.remaining, record.limit};
        break;
    }
    case PinCounterKind::Gost: {
        QZ_CT1_PIN_COUNTERS record = {};
        rv = QZ_CT1_ReadPinCounters(slotId, &record);
        counters = {isSecurityOfficer ? record.soRemaining : record.userRemaining, record.limit};
        break;
    }
    case PinCounterKind::Ds: {
        QZ_DS_PIN_COUNTERS record = {};
        rv = QZ_DS_ReadPinCounters(slotId, &record);
        counters = isSecurityOfficer ? PinCounters{record.soRemaining, record.soLimit}
                                     : PinCounters{record.userRemaining, record.userLimit};
        break;
    }
    }
    if (rv != CKR_OK) {
        // Whatever a failed call left in the record is no count to show.
        log(LogWarning, pkcs11ErrorMessage(tr("Ошибка чтения счётчиков PIN-кода. Код возврата: %1 (%2)"), rv));
        return PinCounters();
    }
    return counters;
}

// ---------------------------------------------------------------------------
// Initialisation
// ---------------------------------------------------------------------------

void Token::initToken(CK_SLOT_ID slotId, const QString& admPin, const QString& userPin, const QString& label,
                      int attemptNumber)
{
    // The personalisation record keeps the attempts in one byte; a larger
    // number must not silently become another one (300 would be 44).
    if (attemptNumber < 0 || attemptNumber > std::numeric_limits<CK_BYTE>::max())
        throw DVException(tr("Некорректное значение максимального количества попыток ввода PIN-кода."));

    QZ_PERSONALISATION_RECORD record;
    std::memset(&record, 0, sizeof record);
    // The current record is read first and only the attempt count is replaced, so the other
    // personalisation settings are written back as they were.
    CK_RV rv = QZ_PKI_GetComplexity(slotId, &record);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка в процессе получение параметров персонализации. Код возврата: %1 (%2)"), rv));
    record.userPinAttempts = static_cast<CK_BYTE>(attemptNumber);
    rv = QZ_PKI_SetComplexity(slotId, &record);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка в процессе установки параметров персонализации. Код возврата: %1 (%2)"), rv));

    QByteArray soPin = pinBytes(admPin);
    // C_InitToken gets no label length: the standard fixes the field at 32 bytes padded with
    // blanks, so the buffer must have that full width.
    QByteArray labelBytes = labelField(label);
    rv = C_InitToken(slotId, utf8Ptr(soPin), byteCount(soPin), utf8Ptr(labelBytes));
    soPin.fill('\0');
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка в процессе форматирования электронного ключа Orvane. Код возврата: %1 (%2)"), rv));

    // Opened only now, because the standard refuses C_InitToken while a session with the token is
    // open. The formatted token has no user PIN until the security officer sets one. If this part
    // throws, the formatting is not undone.
    Token token(admPin, slotId, true);
    token.initPin(userPin);
    log(LogInfo, tr("Инициализация электронного ключа Orvane [Успех]"));
}

void Token::initTokenKt2(CK_SLOT_ID slotId, const QString& userPin, const QString& label)
{
    QByteArray pin = pinBytes(userPin);
    QByteArray labelBytes = labelField(label);
    // One call takes both the user PIN and the label. No session is opened here, and no security
    // officer PIN or attempt limit is involved.
    const CK_RV rv = QZ_KT2_InitToken(slotId, utf8Ptr(pin), byteCount(pin), utf8Ptr(labelBytes));
    pin.fill('\0');
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка в процессе инициализации электронного ключа Orvane. Код возврата: %1 (%2)"), rv));
}
