/*
 * Builds the messages of the module exceptions. TokenException composes its text in the
 * constructor, so what() has nothing to allocate and the pointer it returns lasts as long as the
 * exception; the other classes return literals.
 */
#include "module_exceptions.h"

// A null name is replaced first, because a std::string must not be built from null.
TokenException::TokenException(const char* function, CK_RV rv, int line)
    : m_function(function ? function : "(null)")
    , m_rv(rv)
    , m_line(line)
{
    m_message = "[Ошибка] Функция: " + m_function + " Код возврата: " + std::to_string(m_rv) + " ";
    if (m_line != 0) {
        m_message += "Строка: " + std::to_string(m_line);
    }
}

const char* TokenException::what() const noexcept
{
    return m_message.c_str();
}

const char* IncorrectPINException::what() const noexcept
{
    return "Неправильно введен PIN-код пользователя!";
}

const char* UnimplementedTokenException::what() const noexcept
{
    return "Неподдерживаемый тип электронного ключа!";
}

const char* TokenBusyException::what() const noexcept
{
    return "Электронный ключ занят другим входом в систему! Повторите попытку позже.";
}

const char* UnimplementedException::what() const noexcept
{
    return "Данная функция не реализована!";
}

const char* WrongPassword::what() const noexcept
{
    return "Пароль не удовлетворяет требованиям безопасности!";
}
