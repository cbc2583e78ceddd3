/*
 * Turns PKCS#11 return codes, standard and vendor ones alike, into translated texts for messages.
 * A constant table maps the numeric code to an untranslated source string; the lookup finds the
 * entry and translates it at the moment of the call, and the message builder puts the number and
 * that text into a caller's template. A code without an entry gives no text from the lookup, but
 * the message still carries its number. The table is built during static initialisation, so code
 * that runs in another source file's static initialisers must not count on it being ready.
 */
#include "pkcs11_errors.h"

#include <QCoreApplication>

#include <map>

namespace {

// Built during static initialisation and never changed afterwards, so any
// thread may read it.
const std::map<unsigned long, const char*> kErrorTexts = {
    {0x0UL, QT_TRANSLATE_NOOP("ERRORS!", "функция выполнена успешно")}, // CKR_OK
    {0x2UL, QT_TRANSLATE_NOOP("ERRORS!", "компьютер, на котором запущена библиотека, не имеет достаточно памяти для выполнения функции.")}, // CKR_HOST_MEMORY
    {0x3UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый идентификатор слота")}, // CKR_SLOT_ID_INVALID
    {0x5UL, QT_TRANSLATE_NOOP("ERRORS!", "общий сбой при работе с библиотекой")}, // CKR_GENERAL_ERROR
    {0x6UL, QT_TRANSLATE_NOOP("ERRORS!", "выполнение функции было прервано или она не может быть выполнена")}, // CKR_FUNCTION_FAILED
    {0x7UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимые аргументы")}, // CKR_ARGUMENTS_BAD
    {0x8UL, QT_TRANSLATE_NOOP("ERRORS!", "возвращается, если C_WaitForSlotEvent() вызван в режиме без блокировки и новых событий слота нет")}, // CKR_NO_EVENT
    {0xAUL, QT_TRANSLATE_NOOP("ERRORS!", "невозможно использовать разделение ресурсов")}, // CKR_CANT_LOCK
    {0x10UL, QT_TRANSLATE_NOOP("ERRORS!", "невозможно установить значение атрибута, т. к. он поддерживает только чтение")}, // CKR_ATTRIBUTE_READ_ONLY
    {0x11UL, QT_TRANSLATE_NOOP("ERRORS!", "запрашиваемый атрибут недоступен для чтения")}, // CKR_ATTRIBUTE_SENSITIVE
    {0x12UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый тип атрибута")}, // CKR_ATTRIBUTE_TYPE_INVALID
    {0x13UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимое значение атрибута")}, // CKR_ATTRIBUTE_VALUE_INVALID
    {0x20UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимые данные")}, // CKR_DATA_INVALID
    {0x30UL, QT_TRANSLATE_NOOP("ERRORS!", "возникла проблема с электронным ключом и/или слотом")}, // CKR_DEVICE_ERROR
    {0x31UL, QT_TRANSLATE_NOOP("ERRORS!", "памяти электронного ключа недостаточно для данной операции")}, // CKR_DEVICE_MEMORY
    {0x32UL, QT_TRANSLATE_NOOP("ERRORS!", "электронный ключ был изъят из слота")}, // CKR_DEVICE_REMOVED
    {0x41UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый размер зашифрованных данных")}, // CKR_ENCRYPTED_DATA_LEN_RANGE
    {0x54UL, QT_TRANSLATE_NOOP("ERRORS!", "вызванная функция не поддерживается библиотекой")}, // CKR_FUNCTION_NOT_SUPPORTED
    {0x60UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый дескриптор ключа")}, // CKR_KEY_HANDLE_INVALID
    {0x62UL, QT_TRANSLATE_NOOP("ERRORS!", "размер ключа лежит за пределами, поддерживаемыми библиотекой")}, // CKR_KEY_SIZE_RANGE
    {0x63UL, QT_TRANSLATE_NOOP("ERRORS!", "данный ключ невозможно использовать с указанным механизмом")}, // CKR_KEY_TYPE_INCONSISTENT
    {0x68UL, QT_TRANSLATE_NOOP("ERRORS!", "атрибуты ключа не позволяют его использование данным образом")}, // CKR_KEY_FUNCTION_NOT_PERMITTED
    {0x69UL, QT_TRANSLATE_NOOP("ERRORS!", "библиотека не может экспортировать данный ключ")}, // CKR_KEY_NOT_WRAPPABLE
    {0x70UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый механизм")}, // CKR_MECHANISM_INVALID
    {0x71UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый параметр механизма")}, // CKR_MECHANISM_PARAM_INVALID
    {0x82UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый дескриптор объекта")}, // CKR_OBJECT_HANDLE_INVALID
    {0x90UL, QT_TRANSLATE_NOOP("ERRORS!", "на устройстве уже есть активная операция, что не позволяет начать новую операцию")}, // CKR_OPERATION_ACTIVE
    {0x91UL, QT_TRANSLATE_NOOP("ERRORS!", "в указанном сеансе нет активной операции данного типа")}, // CKR_OPERATION_NOT_INITIALIZED
    {0xA0UL, QT_TRANSLATE_NOOP("ERRORS!", "неверный PIN-код")}, // CKR_PIN_INCORRECT
    {0xA1UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый PIN-код")}, // CKR_PIN_INVALID
    {0xA2UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый размер PIN-кода")}, // CKR_PIN_LEN_RANGE
    {0xA4UL, QT_TRANSLATE_NOOP("ERRORS!", "указанный PIN-код заблокирован и не может быть использован")}, // CKR_PIN_LOCKED
    {0xB0UL, QT_TRANSLATE_NOOP("ERRORS!", "сеанс был закрыт в момент выполнения функции")}, // CKR_SESSION_CLOSED
    {0xB1UL, QT_TRANSLATE_NOOP("ERRORS!", "открыто слишком большое количество сеансов")}, // CKR_SESSION_COUNT
    {0xB3UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый дескриптор сеанса")}, // CKR_SESSION_HANDLE_INVALID
    {0xB4UL, QT_TRANSLATE_NOOP("ERRORS!", "данный электронный ключ не поддерживает параллельные сеансы")}, // CKR_SESSION_PARALLEL_NOT_SUPPORTED
    {0xB6UL, QT_TRANSLATE_NOOP("ERRORS!", "сеанс с данным электронным ключом уже существует, следовательно, электронный ключ не может быть инициализирован")}, // CKR_SESSION_EXISTS
    {0xB7UL, QT_TRANSLATE_NOOP("ERRORS!", "сеанс на чтение уже открыт и администратор не может быть авторизован")}, // CKR_SESSION_READ_ONLY_EXISTS
    {0xB8UL, QT_TRANSLATE_NOOP("ERRORS!", "сеанс чтения/записи уже открыт, администратор не имеет возможности авторизоваться")}, // CKR_SESSION_READ_WRITE_SO_EXISTS
    {0xC0UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимая подпись")}, // CKR_SIGNATURE_INVALID
    {0xC1UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый размер подписи")}, // CKR_SIGNATURE_LEN_RANGE
    {0xD0UL, QT_TRANSLATE_NOOP("ERRORS!", "шаблон, указанный для создания объекта, неполон")}, // CKR_TEMPLATE_INCOMPLETE
    {0xD1UL, QT_TRANSLATE_NOOP("ERRORS!", "шаблон, указанный для создания объекта, содержит конфликтующие атрибуты")}, // CKR_TEMPLATE_INCONSISTENT
    {0xE0UL, QT_TRANSLATE_NOOP("ERRORS!", "в слоте отсутствует электронный ключ")}, // CKR_TOKEN_NOT_PRESENT
    {0xE1UL, QT_TRANSLATE_NOOP("ERRORS!", "электронный ключ не поддерживается")}, // CKR_TOKEN_NOT_RECOGNIZED
    {0xE2UL, QT_TRANSLATE_NOOP("ERRORS!", "данный электронный ключ защищен от записи")}, // CKR_TOKEN_WRITE_PROTECTED
    {0x100UL, QT_TRANSLATE_NOOP("ERRORS!", "пользователь уже авторизован")}, // CKR_USER_ALREADY_LOGGED_IN
    {0x101UL, QT_TRANSLATE_NOOP("ERRORS!", "действие не может быть выполнено, т. к. пользователь не авторизован")}, // CKR_USER_NOT_LOGGED_IN
    {0x102UL, QT_TRANSLATE_NOOP("ERRORS!", "PIN-код пользователя не инициализирован (см. C_InitPIN())")}, // CKR_USER_PIN_NOT_INITIALIZED
    {0x103UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимый тип пользователя")}, // CKR_USER_TYPE_INVALID
    {0x104UL, QT_TRANSLATE_NOOP("ERRORS!", "указанный пользователь не может быть авторизован в данном сеансе, так как другой пользователь уже авторизован в нем")}, // CKR_USER_ANOTHER_ALREADY_LOGGED_IN
    {0x150UL, QT_TRANSLATE_NOOP("ERRORS!", "вывод функции слишком велик для предоставленного буфера")}, // CKR_BUFFER_TOO_SMALL
    {0x170UL, QT_TRANSLATE_NOOP("ERRORS!", "запрашиваемый объект недоступен для чтения")}, // CKR_INFORMATION_SENSITIVE
    {0x190UL, QT_TRANSLATE_NOOP("ERRORS!", "функция не может быть выполнена, т. к. библиотека еще не была инициализирована (см. C_Initialize())")}, // CKR_CRYPTOKI_NOT_INITIALIZED
    {0x191UL, QT_TRANSLATE_NOOP("ERRORS!", "библиотека уже была инициализирована вызовомC_Initialize() и не была закрыта соответствующим вызовом C_Finalize()")}, // CKR_CRYPTOKI_ALREADY_INITIALIZED
    {0x200UL, QT_TRANSLATE_NOOP("ERRORS!", "запрос на подпись отклонен пользователем")}, // CKR_FUNCTION_REJECTED
    {0x80000011UL, QT_TRANSLATE_NOOP("ERRORS!", "PIN-код уже установлен")}, // vendor
    {0x80000015UL, QT_TRANSLATE_NOOP("ERRORS!", "неправильный PUK-код")}, // vendor
    {0x80000016UL, QT_TRANSLATE_NOOP("ERRORS!", "невозможно разблокировать PIN-код")}, // vendor
    {0x80000026UL, QT_TRANSLATE_NOOP("ERRORS!", "недопустимые символы в значении PUK-кода")}, // vendor
    {0x8000002AUL, QT_TRANSLATE_NOOP("ERRORS!", "для выполнения команды необходимо установить защищённое соединение")}, // vendor
    {0x8000002CUL, QT_TRANSLATE_NOOP("ERRORS!", "при проверке подписи под PKCS #7 на Orvane-2 ГОСТ не был найден открытый ключ")}, // vendor
    {0xC4900003UL, QT_TRANSLATE_NOOP("ERRORS!", "ошибка TLS - необходимо передать больше данных для расшифровки сообщения")}, // vendor
};

} // namespace

// Looks the code up as a whole number, without masking off the vendor bit: 0x11 gives the text for
// an attribute that cannot be read, 0x80000011 the one for a PIN that is already set. Success has
// an entry too, so a value in the result means only that the code is known, not that the call
// failed. Callers that want to treat success apart must compare rv themselves.
std::optional<QString> pkcs11ErrorText(unsigned long rv)
{
    const auto it = kErrorTexts.find(rv);
    // An unlisted code is reported as nullopt rather than as an empty string, so that a caller can
    // tell it apart and choose its own fallback; pkcs11ErrorMessage falls back to an empty text.
    if (it == kErrorTexts.end())
        return std::nullopt;
    // The context must stay the same, character for character, as in the QT_TRANSLATE_NOOP entries
    // above: those only mark the strings for extraction, and the translation is found by context
    // and source text together. Translating here and not in the table lets the result follow the
    // translators installed at the time of the call, which do not exist yet when the table is
    // built. With no matching translation Qt returns the Russian source text.
    return QCoreApplication::translate("ERRORS!", it->second);
}

// Counts distinct codes, not rows of the initialiser: a map keeps one entry for a key, so a code
// listed twice would count once, and one of its two texts would be lost without an error. The
// entry for success is included.
std::size_t pkcs11ErrorTextCount()
{
    return kErrorTexts.size();
}

// Expects a template with two place markers, normally %1 for the code and %2 for its text. The
// code is written in decimal, not in the hexadecimal of the table: with "Login: %1 (%2)" and rv
// 0xA0 the message has 160 before the bracket and the text for a wrong PIN inside it. An unlisted
// code such as 0x80000012 shows as 2147483666 with nothing between the brackets.
QString pkcs11ErrorMessage(const QString& operationText, unsigned long rv)
{
    // Both values go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls, a percent sign followed by a digit in the first inserted value could be taken
    // for a marker by the second. The lower-numbered marker takes the code and the next one the
    // text, so swapping the arguments would swap them in every message.
    return operationText.arg(QString::number(rv), pkcs11ErrorText(rv).value_or(QString()));
}
