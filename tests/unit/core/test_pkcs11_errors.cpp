/*
 * Checks the lookup from a PKCS#11 return code to its Russian text, the size of that table, and
 * the message that joins an operation's text with the code and its description.
 */
#include "pkcs11_errors.h"

#include <gtest/gtest.h>

namespace {

struct ErrorCase {
    unsigned long rv;
    const char* expected; // nullptr: the table has no text
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTextTest, Lookup)
{
    // The lookup returns an optional, so an unknown code is told apart from a known one; it must
    // hold a value before it is dereferenced.
    const auto text = pkcs11ErrorText(GetParam().rv);
    if (GetParam().expected == nullptr) {
        EXPECT_FALSE(text.has_value());
    } else {
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, QString::fromUtf8(GetParam().expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorTextTest,
    ::testing::Values(
        ErrorCase { 0x0, "функция выполнена успешно" },
        ErrorCase { 0xA0, "неверный PIN-код" },
        ErrorCase { 0xA4, "указанный PIN-код заблокирован и не может быть использован" },
        ErrorCase { 0x191, "библиотека уже была инициализирована вызовомC_Initialize() и не была закрыта соответствующим вызовом C_Finalize()" },
        ErrorCase { 0x80000011, "PIN-код уже установлен" },
        ErrorCase { 0xC4900003, "ошибка TLS - необходимо передать больше данных для расшифровки сообщения" },
        ErrorCase { 0x1, nullptr },
        ErrorCase { 0x8000002D, nullptr },
        ErrorCase { 0xFFFFFFFFUL, nullptr }));

TEST(ErrorTable, HoldsEveryGivenCode)
{
    // The codes above are only samples; the count catches an entry dropped from or added to the
    // rest of the table.
    EXPECT_EQ(pkcs11ErrorTextCount(), 63u);
}

TEST(ErrorMessage, FillsCodeAndDescription)
{
    // %1 takes the code in decimal and %2 its text: 0xA0 becomes 160. The unknown 0x12345 becomes
    // 74565 and leaves the brackets empty instead of failing.
    const QString op = QStringLiteral("Ошибка создания профиля. Код возврата: %1 (%2)");
    EXPECT_EQ(pkcs11ErrorMessage(op, 0xA0), QStringLiteral("Ошибка создания профиля. Код возврата: 160 (неверный PIN-код)"));
    EXPECT_EQ(pkcs11ErrorMessage(op, 0x12345), QStringLiteral("Ошибка создания профиля. Код возврата: 74565 ()"));
    // Unsigned decimal even for vendor codes above INT_MAX.
    EXPECT_EQ(pkcs11ErrorMessage(op, 0x80000015), QStringLiteral("Ошибка создания профиля. Код возврата: 2147483669 (неправильный PUK-код)"));
}

} // namespace
