#pragma once

#include <exception>

// A new account password that the profile on the token must not take.
class WrongPassword : public std::exception
{
public:
    const char* what() const noexcept override;
};
