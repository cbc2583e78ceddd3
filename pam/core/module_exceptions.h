#pragma once

#include <p11-kit/pkcs11.h>

#include <exception>
#include <string>

// Exceptions thrown inside the PAM modules; the entry points turn every one
// of them into a PAM return code, so none ever reaches libpam.

// A failed PKCS#11 call: the function, its return value and the source line
// that raised it, folded once into the message.
class TokenException : public std::exception
{
public:
    TokenException(const char* function, CK_RV rv, int line);

    const char* what() const noexcept override;

    const std::string& function() const { return m_function; }
    CK_RV returnValue() const { return m_rv; }
    int line() const { return m_line; }

private:
    std::string m_function;
    CK_RV m_rv;
    int m_line;
    std::string m_message;
};

class IncorrectPINException : public std::exception
{
public:
    const char* what() const noexcept override;
};

class UnimplementedTokenException : public std::exception
{
public:
    const char* what() const noexcept override;
};

// The token is held by another transaction of the process for longer than
// a logon waits (TokenHold).
class TokenBusyException : public std::exception
{
public:
    const char* what() const noexcept override;
};

// A token kind the certificate logon cannot sign with.
class UnimplementedException : public std::exception
{
public:
    const char* what() const noexcept override;
};

// A new account password that the profile on the token must not take.
class WrongPassword : public std::exception
{
public:
    const char* what() const noexcept override;
};

// Raises a TokenException for a failed call, naming the line of the caller.
#define QZ_THROW_TOKEN(function, rv) throw TokenException((function), (rv), __LINE__)
