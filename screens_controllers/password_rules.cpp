/*
 * Checks typed passwords and generates random ones. The two checks are independent of each other,
 * so a caller that wants both must call both. The generator draws its characters through
 * randomBelow(), whose exception passes through generatePassword() and leaves no password at all,
 * and then shuffles them with a separate engine.
 */
#include "password_rules.h"

#include "dvexception.h"
#include "logger.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <random>

// The password rule texts share one translation context.
class PasswordRuleTexts
{
    // Gives the free functions below a tr() without a QObject class.
    Q_DECLARE_TR_FUNCTIONS(PasswordRuleTexts)
};

namespace PasswordRules {

namespace {

const char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kLower[] = "abcdefghijklmnopqrstuvwxyz";
const char kDigits[] = "0123456789";
// Printable ASCII without letters, digits and space; the underscore stands
// before the caret, as in the sets the generator always used.
const char kSpecials[] = "!\"#$%&'()*+,-./:;<=>?@[\\]_^`{|}~";
const char kFull[] = "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]_^`"
                     "abcdefghijklmnopqrstuvwxyz{|}~";

template <std::size_t N>
QChar randomCharOf(const char (&set)[N])
{
    // N counts the terminating null character, so the 26 capitals arrive as N = 27 and the bound
    // is 26.
    return QLatin1Char(set[randomBelow(static_cast<int>(N - 1))]);
}

// Shuffling only reorders characters that were drawn from the OpenSSL
// generator, so its seed needs no strength of its own.
std::mt19937_64 shuffleEngine()
{
    try {
        std::random_device device("default");
        return std::mt19937_64(device());
    } catch (const std::exception&) {
        // Constructing or reading the device may throw; the clock then seeds the engine, so
        // generation goes on.
        return std::mt19937_64(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    }
}

} // namespace

bool checkPasswordComplexity(const QString& password)
{
    if (password.size() < kMinTypedLength)
        return false;
    static const QRegularExpression kinds[] = { QRegularExpression(QStringLiteral("[a-z]+")),
                                                QRegularExpression(QStringLiteral("[A-Z]+")),
                                                QRegularExpression(QStringLiteral("[0-9]+")) };
    // The patterns are not anchored, so a match anywhere is enough. Letters outside ASCII count
    // towards the length but satisfy none of the three kinds.
    return std::all_of(std::begin(kinds), std::end(kinds),
                       [&password](const QRegularExpression& kind) { return kind.match(password).hasMatch(); });
}

bool isPalindrome(const QString& password)
{
    const int length = password.size();
    // Compares pairs from both ends inwards; in "abcba" these are positions 0 and 4, then 1 and 3,
    // and the middle one needs no partner.
    for (int i = 0; i < length / 2; ++i) {
        if (password.at(i) != password.at(length - 1 - i))
            return false;
    }
    return true;
}

int randomBelow(int bound)
{
    if (bound < 1 || bound > 256)
        throw DVException(PasswordRuleTexts::tr("Недопустимая граница случайного числа: %1").arg(bound));
    unsigned char byte = 0;
    // Bytes at or above the bound are drawn again instead of reduced by a remainder. With bound 26
    // a remainder would give 0 to 21 ten of the 256 byte values each, but 22 to 25 only nine.
    do {
        if (RAND_bytes(&byte, 1) != 1)
            throw DVException(PasswordRuleTexts::tr("Не удалось получить случайные данные для генерации пароля"));
    } while (byte >= bound);
    return byte;
}

QString generatePassword(uint passwordLength)
{
    // A request for 20 gives 20 characters, while 8 or 100 gives 63.
    const int target = (passwordLength >= static_cast<uint>(kMinGeneratedLength)
                        && passwordLength <= static_cast<uint>(kMaxGeneratedLength))
                           ? static_cast<int>(passwordLength)
                           : kMaxGeneratedLength;
    QString password;
    password.reserve(target);
    // One character from each set guarantees the four kinds, whatever the filling draws.
    password += randomCharOf(kUpper);
    password += randomCharOf(kLower);
    password += randomCharOf(kDigits);
    password += randomCharOf(kSpecials);
    while (password.size() < target)
        password += randomCharOf(kFull);
    std::mt19937_64 engine = shuffleEngine();
    // Without the shuffle the first four positions would always hold the kinds in the same order.
    std::shuffle(password.begin(), password.end(), engine);
    log(LogInfo, PasswordRuleTexts::tr("Автоматическая генерация пароля [Успех]"));
    return password;
}

} // namespace PasswordRules
