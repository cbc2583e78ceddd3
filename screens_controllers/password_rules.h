#pragma once

#include <QString>

// The rules a profile password must pass before it is written to the token
// and to the account, and the generator behind the profile windows'
// "generate" button.
namespace PasswordRules {

// Limits of a generated password; a typed one needs only kMinTypedLength.
constexpr int kMinGeneratedLength = 14;
constexpr int kMaxGeneratedLength = 63;
constexpr int kMinTypedLength = 8;

// At least kMinTypedLength code units with an ASCII lower-case letter, an
// upper-case letter and a digit.
bool checkPasswordComplexity(const QString& password);
// Reads the same backwards, letter case counting; shorter than two
// characters counts as a palindrome.
bool isPalindrome(const QString& password);
// A uniformly distributed value in [0, bound) from the OpenSSL generator;
// throws DVException when the generator fails, so a password is never made
// from a predictable source. bound must lie in 1..256.
int randomBelow(int bound);
// A password of the requested length (any request outside the limits gives
// kMaxGeneratedLength) holding at least one upper-case letter, lower-case
// letter, digit and special character, all printable ASCII without space.
// Throws DVException when the random source fails.
QString generatePassword(uint passwordLength);

} // namespace PasswordRules
