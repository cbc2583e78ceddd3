#pragma once

#include "secret_string.h"

#include <cstddef>

// Shortest and longest generated account password.
constexpr std::size_t kMinGeneratedPasswordLength = 14;
constexpr std::size_t kMaxGeneratedPasswordLength = 63;

// A random printable ASCII password with at least one upper-case letter, one
// lower-case letter, one digit and one punctuation character. A length
// outside 14..63 (negative ones included) gives 63. Raises
// std::runtime_error when the random generator fails: a weaker password is
// never handed out instead.
SecretString generate_password(long length);

// A uniform random number below n (1..256) from OpenSSL's generator.
int generateRandIndex(int n);
