/*
 * Gives the exception a fixed text saying the password fails security requirements.
 */
#include "wrong_password.h"

const char* WrongPassword::what() const noexcept
{
    return "Пароль не удовлетворяет требованиям безопасности!";
}
