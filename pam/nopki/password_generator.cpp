/*
 * Builds a random password in a wiped-type buffer: one character from each of four classes goes
 * into the first four places, the printable set fills the rest, and a shuffle then spreads the
 * fixed four. Each character is chosen through generateRandIndex, whose exception passes straight
 * through, so a caller gets a full password or none.
 */
#include "password_generator.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

namespace {

const std::string& upperLetters()
{
    static const std::string set = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return set;
}

const std::string& lowerLetters()
{
    static const std::string set = "abcdefghijklmnopqrstuvwxyz";
    return set;
}

const std::string& digits()
{
    static const std::string set = "0123456789";
    return set;
}

bool isAsciiAlnum(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The printable ASCII characters (0x21..0x7E), or only those that are
// neither letters nor digits, in code order; independent of the locale.
std::string printableWhere(bool punctuationOnly)
{
    std::string set;
    for (int c = 0x21; c <= 0x7E; ++c) {
        if (!punctuationOnly || !isAsciiAlnum(c)) {
            set += static_cast<char>(c);
        }
    }
    return set;
}

const std::string& punctuation()
{
    static const std::string set = printableWhere(true);
    return set;
}

const std::string& printable()
{
    static const std::string set = printableWhere(false);
    return set;
}

// The set must hold 1 to 256 characters, or generateRandIndex throws; the largest one here has 94.
char pick(const std::string& set)
{
    return set[static_cast<std::size_t>(generateRandIndex(static_cast<int>(set.size())))];
}

std::uint64_t shuffleSeed()
{
    try {
        std::random_device device;
        return device();
    } catch (const std::exception&) {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
    }
}

} // namespace

int generateRandIndex(int n)
{
    if (n <= 0 || n > 256) {
        throw std::invalid_argument("generateRandIndex: range out of bounds");
    }
    // Bytes of n or more are drawn again, not reduced modulo n: with n = 94, the remainders 0 to
    // 67 would come from three byte values each and the others from two.
    for (;;) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) {
            throw std::runtime_error("Не удалось получить случайное число");
        }
        if (byte < n) {
            return byte;
        }
    }
}

SecretString generate_password(long length)
{
    // A negative length turns into a huge unsigned value, so the upper bound catches it too: -1,
    // 13 and 64 give 63, while 14 stays 14.
    const unsigned long asked = static_cast<unsigned long>(length);
    const std::size_t size = asked < kMinGeneratedPasswordLength || asked > kMaxGeneratedPasswordLength
        ? kMaxGeneratedPasswordLength
        : asked;
    SecretString password = SecretString::ofSize(size);
    char* const chars = password.writableData();
    chars[0] = pick(upperLetters());
    chars[1] = pick(lowerLetters());
    chars[2] = pick(digits());
    chars[3] = pick(punctuation());
    for (std::size_t i = 4; i < size; ++i) {
        chars[i] = pick(printable());
    }
    // Without the shuffle, the first four places would always show their character class.
    std::mt19937_64 engine(shuffleSeed());
    std::shuffle(chars, chars + size, engine);
    return password;
}
