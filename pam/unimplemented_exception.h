#pragma once

#include <exception>

// A token kind the certificate logon cannot sign with.
class UnimplementedException : public std::exception
{
public:
    const char* what() const noexcept override;
};
