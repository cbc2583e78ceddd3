/*
 * Checks Token's sessions, logins, labels, PIN operations and formatting against a simulated
 * PKCS#11 library whose tokens are plugged in from the tests. A typical test adds a token with
 * addToken, shapes its state with ctl or makes a library function fail with addFault, then calls
 * Token and looks at the outcome from outside: the exact exception text, the log, the number of
 * open sessions, or a fresh static read. Messages carry the library's return code in decimal, so
 * each fault constant shows up as a number in the expected text. Suites with a case table combine
 * a struct of inputs and expectations, a fixture with a parameter, one TEST_P body and an
 * instantiation. State is held per slot, so steps inside a test depend on their order.
 */
#include "token.h"
#include "token_fixture.h"

#include <cstdint>
#include <type_traits>

namespace {

// Code 164 is CKR_PIN_LOCKED (0xA4) in decimal. The text must match character for character, since
// the tests compare whole messages.
const QString kPinLocked = QStringLiteral(
    "Ошибка авторизации на электронном ключе Orvane. Код возврата: 164 (указанный PIN-код заблокирован и не может быть использован)");

// ---------------------------------------------------------------------------
// Construction and login
// ---------------------------------------------------------------------------

struct LoginCase {
    // Becomes the suffix of the generated test name, so it has to be unique in the table and hold
    // just letters and digits, as GoogleTest demands.
    const char* name;
    const char* pin;
    bool securityOfficer;
    // Written as remaining/limit: "0/10" means no attempts left out of ten.
    const char* userCounter; // set before the login, or null
    const char* message;     // null: the login succeeds
};

// Serves both TEST_P and plain TEST_F tests. A TEST_F body has no parameter, so calling GetParam
// there aborts the run.
class TokenLoginTest : public TokenTest, public ::testing::WithParamInterface<LoginCase> {};

// The constructor opens the session and logs in. When the login throws, the object was never
// completed and its destructor does not run, so the constructor itself has to release the session;
// the final count of 0 covers that path as well as normal destruction.
TEST_P(TokenLoginTest, LoginOutcomeLeavesNoSessionBehind)
{
    const LoginCase& c = GetParam();
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    if (c.userCounter)
        ctl({"set-pin-counters", "--slot-id", QString::number(slot), "--user", c.userCounter});

    const QString pin = QString::fromUtf8(c.pin);
    if (!c.message) {
        // Lives just to the end of this block, so the count after the if sees the state left by
        // the destructor.
        Token token(pin, slot, c.securityOfficer);
        EXPECT_EQ(openSessions(slot), 1u);
        EXPECT_EQ(token.slotId(), slot);
        // An object built from a slot id knows no position and reports -1.
        EXPECT_EQ(token.slotIndex(), -1);
    } else {
        // thrownMessage returns "<no exception>" when nothing is thrown, so a login that
        // unexpectedly succeeds fails this comparison too.
        EXPECT_EQ(thrownMessage([&] { Token token(pin, slot, c.securityOfficer); }), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(openSessions(slot), 0u);
}

// A fresh token accepts 12345678 for the user and 87654321 for the security officer. LockedPin
// passes the correct PIN with "0/10", so the lock alone causes the failure. A wrong PIN gets a
// short text without a return code, while a locked one reports code 164.
INSTANTIATE_TEST_SUITE_P(Cases, TokenLoginTest,
    ::testing::Values(
        LoginCase{"User", "12345678", false, nullptr, nullptr},
        LoginCase{"SecurityOfficer", "87654321", true, nullptr, nullptr},
        LoginCase{"EmptyPin", "", false, nullptr, "PIN-код не задан!"},
        LoginCase{"WrongUserPin", "11111111", false, nullptr, "Неправильный PIN-код"},
        LoginCase{"UserPinAsSecurityOfficer", "12345678", true, nullptr, "Неправильный PIN-код"},
        LoginCase{"LockedPin", "12345678", false, "0/10",
                  "Ошибка авторизации на электронном ключе Orvane. Код возврата: 164 (указанный PIN-код "
                  "заблокирован и не может быть использован)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the constructor without a PIN, which opens a session but does not log in, so the access
// error cannot be confused with a login error. CKR_SESSION_COUNT is 0xB1, printed as 177.
TEST_F(TokenLoginTest, SessionFailureIsReported)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    addFault(QStringLiteral("C_OpenSession"), CKR_SESSION_COUNT);
    EXPECT_EQ(thrownMessage([&] { Token token(slot); }),
              QStringLiteral("Ошибка доступа к электронному ключу Orvane. Код возврата: 177 (открыто слишком большое "
                             "количество сеансов)"));
}

TEST_F(TokenLoginTest, OpenAndCloseAreLogged)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    {
        // The inner scope forces the destructor to run before the log is searched; otherwise the
        // closing line would not be there yet.
        Token token(slot);
    }
    // The first argument is the log level: the success lines in these tests are expected at 6, the
    // error lines at 4.
    EXPECT_TRUE(logged(6, QStringLiteral("Открытие сессии обмена с токеном [Успех]")));
    EXPECT_TRUE(logged(6, QStringLiteral("Закрытие сессии обмена с токеном [Успех]")));
}

// ---------------------------------------------------------------------------
// Positions
// ---------------------------------------------------------------------------

// A position or an int slot id must be said on purpose.
static_assert(std::is_constructible_v<Token, CK_SLOT_ID>);
static_assert(std::is_constructible_v<Token, QString, CK_SLOT_ID, bool>);
static_assert(std::is_constructible_v<Token, Token::AtPosition>);
static_assert(std::is_constructible_v<Token, QString, Token::AtPosition, bool>);
// An int converts implicitly to the unsigned CK_SLOT_ID, so unless the class blocks it, Token(2)
// would compile and mean slot id 2 where the caller may have meant position 2. Such a mistake has
// to stop the build.
static_assert(!std::is_constructible_v<Token, int>);
static_assert(!std::is_constructible_v<Token, std::int32_t>);
// The officer flag may be left out, so the forms with and without it are checked separately.
static_assert(!std::is_constructible_v<Token, QString, int>);
static_assert(!std::is_constructible_v<Token, QString, int, bool>);

// Three tokens are present in each test, so positions 0 to 2 exist and 3 is the first one past the
// end.
class TokenPositionTest : public TokenTest
{
protected:
    void SetUp() override
    {
        TokenTest::SetUp();
        // The order of these calls decides the positions: lumen is 0, flash is 1 and gost is 2.
        // The tests below rely on it.
        lumen = addToken(QStringLiteral("Orvane Lumen"));
        // This model is refused by position. Sitting in the middle, it shows that a refused token
        // still occupies its position and does not move gost down to 1.
        flash = addToken(QStringLiteral("Orvane Flash2"));
        gost = addToken(QStringLiteral("Stellon GOST"));
    }
    CK_SLOT_ID lumen = 0;
    CK_SLOT_ID flash = 0;
    CK_SLOT_ID gost = 0;
};

TEST_F(TokenPositionTest, PositionsMapToSlotIds)
{
    ASSERT_NE(lumen, 0u); // the stand-in's slot ids differ from positions
    EXPECT_EQ(Token::slotIdByIndex(0), lumen);
    EXPECT_EQ(Token::slotIdByIndex(2), gost);
    Token token(Token::AtPosition{2});
    EXPECT_EQ(token.slotId(), gost);
    // Built by position, the object keeps that position, unlike one built by slot id, which
    // reports -1.
    EXPECT_EQ(token.slotIndex(), 2);
    Token loggedIn(kUserPin, Token::AtPosition{0});
    EXPECT_EQ(loggedIn.slotId(), lumen);
}

// Each bad position is tried through the static lookup and through the constructor, which must
// give the same message. The PIN passed is a valid one, so the position is the sole reason to
// fail.
TEST_F(TokenPositionTest, RefusedPositions)
{
    const struct {
        int index;
        const char* message;
    } cases[] = {
        {1, "Некорректный тип электронного ключа Orvane"}, // "Orvane Flash2"
        {3, "Неверный слот!"},
        {-1, "Неверный слот!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrownMessage([&] { Token::slotIdByIndex(c.index); }), QString::fromUtf8(c.message)) << c.index;
        EXPECT_EQ(thrownMessage([&] { Token token(kUserPin, Token::AtPosition{c.index}); }), QString::fromUtf8(c.message));
    }
}

// If the position were looked up first, the message would be "Неверный слот!", so the text shows
// which check ran.
TEST_F(TokenPositionTest, EmptyPinFailsBeforeThePositionIsLookedUp)
{
    // Position 5 does not exist: the PIN check must come first.
    EXPECT_EQ(thrownMessage([&] { Token token(QString(), Token::AtPosition{5}); }), QStringLiteral("PIN-код не задан!"));
}

// The lookup calls C_GetSlotList twice, first for the count and then for the ids, and each call
// has its own error text.
TEST_F(TokenPositionTest, SlotListFailures)
{
    // Hits the first call, the count. With --times 1 the fault is used up here and does not
    // disturb the second half of the test.
    addFault(QStringLiteral("C_GetSlotList"), CKR_GENERAL_ERROR, {"--times", "1"});
    EXPECT_EQ(thrownMessage([] { Token::slotIdByIndex(0); }),
              QStringLiteral("Не получен список слотов. Код возврата: 5 (общий сбой при работе с библиотекой)"));
    // Skipping one call lets the count succeed, so the failure lands on the call that fetches the
    // ids.
    addFault(QStringLiteral("C_GetSlotList"), CKR_FUNCTION_FAILED, {"--skip", "1", "--times", "1"});
    EXPECT_EQ(thrownMessage([] { Token::slotIdByIndex(0); }),
              QStringLiteral("Не получен идентификатор слота. Код возврата: 6 (выполнение функции было прервано или она "
                             "не может быть выполнена)"));
}

TEST_F(TokenPositionTest, TokenPluggedInBetweenTheTwoListCallsIsTolerated)
{
    // What the library answers when a token arrives between the count and
    // the list.
    addFault(QStringLiteral("C_GetSlotList"), CKR_BUFFER_TOO_SMALL, {"--skip", "1", "--times", "1"});
    // The list call fails once with CKR_BUFFER_TOO_SMALL, so finding gost at position 2 requires
    // asking the library again instead of reporting the error.
    EXPECT_EQ(Token::slotIdByIndex(2), gost);
    // The fault was consumed by the lookup above, so this is an undisturbed read. The list
    // includes flash even though slotIdByIndex refuses that model.
    EXPECT_EQ(Token::slotList(), (QVector<CK_SLOT_ID>{lumen, flash, gost}));
}

// Runs on TokenLoginTest because TokenPositionTest would already have plugged in three tokens.
// With no token, the lookup throws while the list is merely empty.
TEST_F(TokenLoginTest, NoTokenPresent)
{
    EXPECT_EQ(thrownMessage([] { Token::slotIdByIndex(0); }), QStringLiteral("Электронный ключ Orvane не найден!"));
    EXPECT_TRUE(Token::slotList().isEmpty());
}

// The same library failure makes slotIdByIndex throw, but slotList logs it and returns an empty
// list. A caller therefore cannot tell a failure from the absence of tokens by the result alone.
TEST_F(TokenLoginTest, SlotListFailureIsOnlyLogged)
{
    addToken(QStringLiteral("Orvane Lumen"));
    addFault(QStringLiteral("C_GetSlotList"), CKR_GENERAL_ERROR);
    EXPECT_TRUE(Token::slotList().isEmpty());
    EXPECT_TRUE(logged(4, QStringLiteral("Ошибка получения списка слотов. Код возврата 5")));
}

// ---------------------------------------------------------------------------
// Label
// ---------------------------------------------------------------------------

TEST_F(TokenLoginTest, TokenLabelFallsBackToTheModel)
{
    const CK_SLOT_ID named = addToken(QStringLiteral("Orvane Lumen"), {"--label", "Office 7"});
    // An empty label makes tokenLabel return the model name.
    const CK_SLOT_ID blank = addToken(QStringLiteral("Orvane DS"), {"--label", ""});
    EXPECT_EQ(Token::tokenLabel(named), QStringLiteral("Office 7"));
    EXPECT_EQ(Token::tokenLabel(blank), QStringLiteral("Orvane DS"));
    // No token was added under this id. The call does not throw: it returns an empty string and
    // logs the error.
    EXPECT_EQ(Token::tokenLabel(0x99), QString());
    // The slot id is logged in hexadecimal, padded to four places: 0x99 appears as "  99", not as
    // 153. Code 3 is CKR_SLOT_ID_INVALID.
    EXPECT_TRUE(logged(4, QStringLiteral("Ошибка получения метки электронного ключа в слоте   99. Код возврата 3")));
}

struct LabelCase {
    const char* name;
    const char* label;
    const char* stored;  // null: refused
};

class TokenSetLabelTest : public TokenTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(TokenSetLabelTest, SetsTheLabel)
{
    const LabelCase& c = GetParam();
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    // Changing the label takes a security officer login; a user login is refused, as
    // SetLabelNeedsTheSecurityOfficer shows.
    Token token(kSoPin, slot, true);
    if (c.stored) {
        token.setLabel(QString::fromUtf8(c.label));
        EXPECT_EQ(Token::tokenLabel(slot), QString::fromUtf8(c.stored));
    } else {
        // The whole label reaches the library, which keeps at most 32 bytes.
        EXPECT_EQ(thrownMessage([&] { token.setLabel(QString::fromUtf8(c.label)); }),
                  QStringLiteral("Ошибка в процессе установки метки. Код возврата: 7 (недопустимые аргументы)"));
        // "Orvane" is the label a token has when addToken is given none, so a refused change must
        // leave the old label whole and not store a shortened one.
        EXPECT_EQ(Token::tokenLabel(slot), QStringLiteral("Orvane"));
    }
}

// The limit is in bytes, not characters: "Метка отдела" has 12 characters but takes 23 bytes in
// UTF-8, still within 32. Exactly32 fills the field with no room for a terminator and must read
// back complete; Forty is 8 bytes over.
INSTANTIATE_TEST_SUITE_P(Cases, TokenSetLabelTest,
    ::testing::Values(
        LabelCase{"Short", "abcde", "abcde"},
        LabelCase{"Cyrillic", "Метка отдела", "Метка отдела"},
        LabelCase{"Exactly32", "0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef"},
        LabelCase{"Forty", "0123456789012345678901234567890123456789", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Code 257 is CKR_USER_NOT_LOGGED_IN (0x101). The library gives it here although the user is
// logged in, because the operation wants the officer.
TEST_F(TokenLoginTest, SetLabelNeedsTheSecurityOfficer)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    Token token(kUserPin, slot);
    EXPECT_EQ(thrownMessage([&] { token.setLabel(QStringLiteral("x")); }),
              QStringLiteral("Ошибка в процессе установки метки. Код возврата: 257 (действие не может быть выполнено, т. "
                             "к. пользователь не авторизован)"));
}

// ---------------------------------------------------------------------------
// PIN check and counters
// ---------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    const char* model;
    bool securityOfficer;
    const char* pin;
    const char* counter; // remaining/limit set for the PIN kind checked, or null
    const char* message; // null: accepted
};

class TokenCheckPinTest : public TokenTest, public ::testing::WithParamInterface<CheckCase> {};

// The static checkPin opens a session of its own, so it must have closed it by the time it returns
// or throws. The last line checks this for both outcomes.
TEST_P(TokenCheckPinTest, CheckOutcomeLeavesNoSessionBehind)
{
    const CheckCase& c = GetParam();
    const CK_SLOT_ID slot = addToken(QString::fromUtf8(c.model));
    // The counter is set for the same kind of PIN that is checked, since the message reports the
    // attempts left for that kind.
    if (c.counter)
        ctl({"set-pin-counters", "--slot-id", QString::number(slot), c.securityOfficer ? "--so" : "--user", c.counter});
    const QString pin = QString::fromUtf8(c.pin);
    if (!c.message) {
        EXPECT_TRUE(Token::checkPin(slot, pin, c.securityOfficer));
        EXPECT_TRUE(logged(6, QStringLiteral("Проверка PIN-кода [Успех]")));
    } else {
        EXPECT_EQ(thrownMessage([&] { Token::checkPin(slot, pin, c.securityOfficer); }), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(openSessions(slot), 0u);
}

// The count in the message is taken after the failed attempt: "5/10" leaves 4, "2/10" leaves 1.
// Orvane Flash2 gives no counters, so its message ends without the attempts line. Empty expects a
// trailing space, and its text differs from the constructor's message for an empty PIN.
INSTANTIATE_TEST_SUITE_P(Cases, TokenCheckPinTest,
    ::testing::Values(
        CheckCase{"Accepted", "Orvane Lumen", false, "12345678", nullptr, nullptr},
        CheckCase{"AcceptedSo", "Orvane Lumen", true, "87654321", nullptr, nullptr},
        CheckCase{"Empty", "Orvane Lumen", false, "", nullptr, "Неверный PIN-код "},
        CheckCase{"LumenWrongWithAttemptsLeft", "Orvane Lumen", false, "11111111", "5/10",
                  "Ошибка авторизации на электронном ключе Orvane, неверный PIN-код.\nОсталось попыток ввода 4"},
        CheckCase{"ProWrongSo", "PRO", true, "11111111", "3/10",
                  "Ошибка авторизации на электронном ключе Orvane, неверный PIN-код.\nОсталось попыток ввода 2"},
        CheckCase{"GostWrongUser", "Stellon GOST", false, "11111111", "7/10",
                  "Ошибка авторизации на электронном ключе Orvane, неверный PIN-код.\nОсталось попыток ввода 6"},
        CheckCase{"DsWrongSo", "Orvane DS", true, "11111111", "2/10",
                  "Ошибка авторизации на электронном ключе Orvane, неверный PIN-код.\nОсталось попыток ввода 1"},
        CheckCase{"Flash2WrongHasNoCount", "Orvane Flash2", false, "11111111", nullptr,
                  "Ошибка авторизации на электронном ключе Orvane, неверный PIN-код."},
        CheckCase{"Locked", "Orvane Lumen", false, "12345678", "0/10",
                  "Ошибка авторизации на электронном ключе Orvane. Код возврата: 164 (указанный PIN-код заблокирован "
                  "и не может быть использован)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrong PIN makes checkPin read the counters for its message, and that needs C_GetTokenInfo.
// When this call fails, its exception replaces the wrong PIN message, and the session opened for
// the check must still be closed.
TEST_F(TokenCheckPinTest, SessionClosedWhenTheCountersThrow)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    addFault(QStringLiteral("C_GetTokenInfo"), CKR_DEVICE_ERROR, {"--times", "1"});
    EXPECT_EQ(thrownMessage([&] { Token::checkPin(slot, QStringLiteral("11111111"), false); }),
              QStringLiteral("Не удалось получить информацию по электронному ключу Orvane. Код возврата: 48 (возникла "
                             "проблема с электронным ключом и/или слотом)"));
    EXPECT_EQ(openSessions(slot), 0u);
}

// The PIN is turned into bytes on three paths: the static check, the login in the constructor, and
// the check on an open session. They must encode it alike, or a PIN accepted by one would be
// refused by another and cost an attempt.
TEST_F(TokenCheckPinTest, NonAsciiPinIsTheSameInLoginAndCheck)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"), {"--user-pin", "пин-код7"});
    EXPECT_TRUE(Token::checkPin(slot, QStringLiteral("пин-код7")));
    EXPECT_NO_THROW(Token(QStringLiteral("пин-код7"), slot));
    EXPECT_TRUE(Token(slot).checkPin(QStringLiteral("пин-код7")));
}

// Both counters are set in each case, and they differ, so reading the record of the wrong kind
// gives wrong numbers. For example, LumenSo sets user 3/10 and officer 2/5 and expects 2 and 5.
struct CounterCase {
    const char* name;
    const char* model;
    bool securityOfficer;
    const char* user;
    const char* so;
    CK_ULONG remaining;
    CK_ULONG limit;
};

class TokenCountersTest : public TokenTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(TokenCountersTest, ReadsTheRecordOfTheKind)
{
    const CounterCase& c = GetParam();
    const CK_SLOT_ID slot = addToken(QString::fromUtf8(c.model));
    ctl({"set-pin-counters", "--slot-id", QString::number(slot), "--user", c.user, "--so", c.so});
    const PinCounters counters = Token::readPinCounters(slot, c.securityOfficer);
    EXPECT_EQ(counters.remaining, c.remaining);
    EXPECT_EQ(counters.limit, c.limit);
}

// Flash2None sets real counters on the token yet expects 0 and 0: for this model readPinCounters
// returns zeros and does not throw.
INSTANTIATE_TEST_SUITE_P(Cases, TokenCountersTest,
    ::testing::Values(
        CounterCase{"LumenUser", "Orvane Lumen", false, "3/10", "2/5", 3, 10},
        CounterCase{"LumenSo", "Orvane Lumen", true, "3/10", "2/5", 2, 5},
        CounterCase{"ProUser", "PRO", false, "7/9", "9/9", 7, 9},
        CounterCase{"GostUser", "Stellon GOST", false, "4/10", "6/10", 4, 10},
        CounterCase{"Gost2So", "Orvane GOST 2.0", true, "4/10", "6/10", 6, 10},
        CounterCase{"DsUser", "Orvane DS", false, "3/8", "1/6", 3, 8},
        CounterCase{"DsSo", "Orvane DS", true, "3/8", "1/6", 1, 6},
        CounterCase{"Flash2None", "Orvane Flash2", false, "3/8", "1/6", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The token holds 3/10, so the zeros can come from nothing but the failed call. A failure of the
// counter function is not thrown, in contrast to a failure of C_GetTokenInfo during checkPin.
TEST_F(TokenCountersTest, FailedCounterCallGivesNoCounters)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    ctl({"set-pin-counters", "--slot-id", QString::number(slot), "--user", "3/10"});
    addFault(QStringLiteral("QZ_PKI_ReadPinCounters"), CKR_DEVICE_ERROR);
    const PinCounters counters = Token::readPinCounters(slot, false);
    EXPECT_EQ(counters.remaining, 0u);
    EXPECT_EQ(counters.limit, 0u);
}

// ---------------------------------------------------------------------------
// PIN change, PIN initialisation, unblocking
// ---------------------------------------------------------------------------

TEST_F(TokenLoginTest, SetPinChangesThePinOfWhoeverIsLoggedIn)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    {
        // PKCS#11 shares the login state among an application's sessions with a token, so the
        // user's object has to be gone before the security officer can log in. The two scopes
        // ensure that.
        Token user(kUserPin, slot);
        // Takes just the new PIN; which PIN changes, the user's or the officer's, follows from the
        // login of the object.
        user.setPin(QStringLiteral("ключ№2ё"));
    }
    {
        Token so(kSoPin, slot, true);
        so.setPin(QStringLiteral("55556666"));
    }
    EXPECT_TRUE(Token::checkPin(slot, QStringLiteral("ключ№2ё")));
    EXPECT_TRUE(Token::checkPin(slot, QStringLiteral("55556666"), true));
    // The old user PIN must now be refused. Any message other than "<no exception>" will do, as
    // the wording is tested elsewhere.
    EXPECT_NE(thrownMessage([&] { Token::checkPin(slot, kUserPin); }), QStringLiteral("<no exception>"));
}

TEST_F(TokenLoginTest, SetPinFailure)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    Token user(kUserPin, slot);
    // Too short for the token.
    EXPECT_EQ(thrownMessage([&] { user.setPin(QStringLiteral("1")); }),
              QStringLiteral("Ошибка в процессе установки PIN-кода. Код возврата: 162 (недопустимый размер PIN-кода)"));
}

// Walks one token through lock, unlock and a new PIN. The steps build on each other: the token
// must be shown to be locked before unlocking proves anything, and each officer object is
// destroyed before a user PIN is checked.
TEST_F(TokenLoginTest, InitPinAndUnlock)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    ctl({"set-pin-counters", "--slot-id", QString::number(slot), "--user", "0/10"});
    EXPECT_EQ(thrownMessage([&] { Token token(kUserPin, slot); }), kPinLocked);
    {
        // Without a login the unlock is refused with code 257, so the user PIN stays locked for
        // the next step.
        Token bare(slot);
        EXPECT_EQ(thrownMessage([&] { bare.unlockUserPin(); }),
                  QStringLiteral("Разблокировка PIN-кода пользователя невозможна! Код возврата: 257 (действие не может "
                                 "быть выполнено, т. к. пользователь не авторизован)"));
    }
    {
        Token so(kSoPin, slot, true);
        so.unlockUserPin();
    }
    // Unlocking restores the attempts and keeps the PIN: the old one works again.
    EXPECT_TRUE(Token::checkPin(slot, kUserPin));
    {
        Token so(kSoPin, slot, true);
        // The officer sets the user's PIN without knowing the old one.
        so.initPin(QStringLiteral("24682468"));
    }
    EXPECT_TRUE(Token::checkPin(slot, QStringLiteral("24682468")));
    Token user(QStringLiteral("24682468"), slot);
    // initPin shares its wording with setPin, so the code tells the cause: 257 is a missing
    // officer login, where SetPinFailure gets 162 for the length.
    EXPECT_EQ(thrownMessage([&] { user.initPin(QStringLiteral("13571357")); }),
              QStringLiteral("Ошибка в процессе установки PIN-кода. Код возврата: 257 (действие не может быть выполнено, "
                             "т. к. пользователь не авторизован)"));
}

TEST_F(TokenLoginTest, TokenInfoOfTheObjectsSlot)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("PRO"), {"--label", "Info"});
    Token token(slot);
    const CK_TOKEN_INFO info = token.tokenInfo();
    // The model field of CK_TOKEN_INFO is 16 bytes, padded with spaces and not terminated by a
    // zero, so the length is given explicitly: "PRO" is followed by 13 spaces.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(info.model), 16), QByteArray("PRO             "));
    // The fault is added after a successful read, so the second call can fail only if tokenInfo
    // asks the library anew and keeps no copy.
    addFault(QStringLiteral("C_GetTokenInfo"), CKR_DEVICE_REMOVED);
    EXPECT_EQ(thrownMessage([&] { token.tokenInfo(); }),
              QStringLiteral("Не удалось получить информацию по электронному ключу Orvane. Код возврата: 50 (электронный "
                             "ключ был изъят из слота)"));
}

// ---------------------------------------------------------------------------
// Initialisation
// ---------------------------------------------------------------------------

TEST_F(TokenLoginTest, InitTokenFormatsWithNewPinsLabelAndAttempts)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    // The first PIN is the token's current security officer PIN, which authorises the formatting;
    // the second becomes the new user PIN. The last argument is the attempt limit, read back below
    // as 7.
    Token::initToken(slot, kSoPin, QStringLiteral("11223344"), QStringLiteral("Новый"), 7);
    EXPECT_TRUE(logged(6, QStringLiteral("Инициализация электронного ключа Orvane [Успех]")));
    EXPECT_EQ(Token::tokenLabel(slot), QStringLiteral("Новый"));
    EXPECT_TRUE(Token::checkPin(slot, QStringLiteral("11223344")));
    const PinCounters counters = Token::readPinCounters(slot, false);
    EXPECT_EQ(counters.limit, 7u);
    EXPECT_EQ(openSessions(slot), 0u);
}

struct AttemptsCase {
    int attempts;
    bool accepted;
};

class TokenInitAttemptsTest : public TokenTest, public ::testing::WithParamInterface<AttemptsCase> {};

// The limit has to fit in one byte. Cut down to a byte, 256 would become 0, 300 would become 44
// and -1 would become 255, so such values must be refused, not converted. Since formatting would
// replace the user PIN and the label, finding both unchanged shows that the refusal came first.
TEST_P(TokenInitAttemptsTest, AttemptsThatDoNotFitAByteAreRefusedBeforeTheTokenIsTouched)
{
    const AttemptsCase& c = GetParam();
    const CK_SLOT_ID slot = addToken(QStringLiteral("Orvane Lumen"));
    const QString outcome = thrownMessage(
        [&] { Token::initToken(slot, kSoPin, QStringLiteral("11223344"), QStringLiteral("L"), c.attempts); });
    if (c.accepted) {
        EXPECT_EQ(outcome, QStringLiteral("<no exception>"));
        EXPECT_EQ(Token::readPinCounters(slot, false).limit, CK_ULONG(c.attempts));
    } else {
        EXPECT_EQ(outcome, QStringLiteral("Некорректное значение максимального количества попыток ввода PIN-кода."));
        EXPECT_TRUE(Token::checkPin(slot, kUserPin));
        EXPECT_EQ(Token::tokenLabel(slot), QStringLiteral("Orvane"));
    }
}

// Covers both sides of the upper bound, 255 and 256. There is no name generator, so the cases are
// numbered from 0.
INSTANTIATE_TEST_SUITE_P(Cases, TokenInitAttemptsTest,
    ::testing::Values(AttemptsCase{1, true}, AttemptsCase{255, true}, AttemptsCase{256, false},
                      AttemptsCase{300, false}, AttemptsCase{-1, false}));

struct InitFailureCase {
    const char* name;
    const char* model;
    // When null, the failure comes from the token model or the officer PIN instead of an injected
    // fault.
    const char* faultFunction; // or null
    const char* soPin;
    const char* message;
};

class TokenInitFailureTest : public TokenTest, public ::testing::WithParamInterface<InitFailureCase> {};

TEST_P(TokenInitFailureTest, ReportsTheFailedStep)
{
    const InitFailureCase& c = GetParam();
    const CK_SLOT_ID slot = addToken(QString::fromUtf8(c.model));
    if (c.faultFunction)
        addFault(QString::fromUtf8(c.faultFunction), CKR_FUNCTION_FAILED);
    EXPECT_EQ(thrownMessage([&] {
                  Token::initToken(slot, QString::fromUtf8(c.soPin), QStringLiteral("11223344"), QStringLiteral("L"), 10);
              }),
              QString::fromUtf8(c.message));
}

// Reading the personalisation parameters, writing them and formatting each have their own message,
// so the text names the step that failed. A wrong officer PIN surfaces at the formatting step with
// code 160. Stellon GOST fails at reading the parameters with code 84, CKR_FUNCTION_NOT_SUPPORTED,
// so initToken cannot format that model.
INSTANTIATE_TEST_SUITE_P(Cases, TokenInitFailureTest,
    ::testing::Values(
        InitFailureCase{"GetComplexity", "Orvane Lumen", "QZ_PKI_GetComplexity", "87654321",
                        "Ошибка в процессе получение параметров персонализации. Код возврата: 6 (выполнение функции "
                        "было прервано или она не может быть выполнена)"},
        InitFailureCase{"SetComplexity", "Orvane Lumen", "QZ_PKI_SetComplexity", "87654321",
                        "Ошибка в процессе установки параметров персонализации. Код возврата: 6 (выполнение функции "
                        "было прервано или она не может быть выполнена)"},
        InitFailureCase{"InitToken", "Orvane Lumen", "C_InitToken", "87654321",
                        "Ошибка в процессе форматирования электронного ключа Orvane. Код возврата: 6 (выполнение "
                        "функции было прервано или она не может быть выполнена)"},
        InitFailureCase{"WrongSoPin", "Orvane Lumen", nullptr, "00000000",
                        "Ошибка в процессе форматирования электронного ключа Orvane. Код возврата: 160 (неверный "
                        "PIN-код)"},
        InitFailureCase{"GostKindHasNoPersonalisation", "Stellon GOST", nullptr, "87654321",
                        "Ошибка в процессе получение параметров персонализации. Код возврата: 84 (вызванная функция не "
                        "поддерживается библиотекой)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of initToken for the GOST model: it takes neither an officer PIN nor an attempt
// limit. The two are not interchangeable, as an Orvane Lumen is refused here with the same code 84
// that initToken gives for a Stellon GOST.
TEST_F(TokenLoginTest, InitTokenKt2FormatsAGostToken)
{
    const CK_SLOT_ID slot = addToken(QStringLiteral("Stellon GOST"));
    Token::initTokenKt2(slot, QStringLiteral("11223344"), QStringLiteral("ГОСТ ключ"));
    EXPECT_EQ(Token::tokenLabel(slot), QStringLiteral("ГОСТ ключ"));
    EXPECT_TRUE(Token::checkPin(slot, QStringLiteral("11223344")));

    const CK_SLOT_ID lumen = addToken(QStringLiteral("Orvane Lumen"));
    EXPECT_EQ(thrownMessage([&] { Token::initTokenKt2(lumen, QStringLiteral("11223344"), QStringLiteral("x")); }),
              QStringLiteral("Ошибка в процессе инициализации электронного ключа Orvane. Код возврата: 84 (вызванная "
                             "функция не поддерживается библиотекой)"));
}

} // namespace
