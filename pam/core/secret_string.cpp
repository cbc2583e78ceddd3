/*
 * Holds secrets in memory that is overwritten before it is given up. Heap blocks are wiped by the
 * string's allocator, while clear covers the inline buffer, which no allocator sees; moves,
 * assignment and destruction all go through it.
 */
#include "secret_string.h"

#include <cstdlib>
#include <cstring>
#include <string.h>

void wipeMemory(void* data, std::size_t size)
{
    if (data != nullptr && size > 0) {
        explicit_bzero(data, size);
    }
}

void wipeAndFree(char* secret)
{
    if (secret != nullptr) {
        wipeMemory(secret, std::strlen(secret));
        std::free(secret);
    }
}

SecretString::SecretString(const char* data, std::size_t size)
    : m_value(data, size)
{
}

SecretString::SecretString(const char* text)
    : m_value(text != nullptr ? text : "")
{
}

SecretString::SecretString(SecretString&& other) noexcept
    : m_value(std::move(other.m_value))
{
    // Moving a short string copies its characters and may leave them in the source's inline
    // buffer.
    other.clear();
}

SecretString& SecretString::operator=(SecretString&& other) noexcept
{
    // Without this test, assigning an object to itself would wipe its own value.
    if (this != &other) {
        clear();
        m_value = std::move(other.m_value);
        other.clear();
    }
    return *this;
}

SecretString SecretString::ofSize(std::size_t size)
{
    SecretString secret;
    secret.m_value.resize(size);
    return secret;
}

void SecretString::truncate(std::size_t size)
{
    if (size < m_value.size()) {
        // Wiped while still part of the string: "123456" cut to 4 overwrites "56" first. A size
        // not below the current one changes nothing.
        wipeMemory(&m_value[size], m_value.size() - size);
        m_value.resize(size);
    }
}

SecretString::~SecretString()
{
    clear();
}

void SecretString::clear()
{
    // Growing to the capacity never reallocates and makes the whole buffer,
    // slack included, addressable for the wipe.
    m_value.resize(m_value.capacity());
    wipeMemory(&m_value[0], m_value.size());
    m_value.clear();
}
