// Every operation of the token controller on the stand-in token, called as
// QML calls it: the effect on the token, the answer and the one message of
// each failure.

#include "token_list_fixture.h"

#include "global_vals.h"
#include "token.h"
#include "token_controller.h"

#include <QSignalSpy>

namespace {

// The prefix is expected on failures of an operation sent to the token, such as changing a PIN or
// formatting. PIN checks and the refusals of initToken are expected without it.
const QString kErrorPrefix = QStringLiteral("Ошибка\n\n");

class TokenControllerTest : public TokenListTest
{
protected:
    // Puts a token of the model in a reader and makes it the current token
    // the way the wizard does: through the token list.
    CK_SLOT_ID selectToken(const QString& model, const QStringList& options = {})
    {
        // Selecting row 0 is enough only because the tests call this with one listed token in the
        // readers. The returned slot lets a test read the token directly through Token, past the
        // controller under test.
        const CK_SLOT_ID slot = addToken(model, options);
        m_controller->updateTokenList();
        m_controller->setCurrentIndex(0);
        return slot;
    }

    // Gives the text of each error signal in the order emitted. Nothing clears the spy during a
    // test, so sizes are running totals: a failure followed by two successes still gives 1.
    QStringList errors() const
    {
        QStringList messages;
        for (const QList<QVariant>& signal : *m_errors)
            messages << signal.first().toString();
        return messages;
    }

    void SetUp() override
    {
        TokenListTest::SetUp();
        // The spy is connected before the test body runs, so even the first failure is recorded.
        m_errors = std::make_unique<QSignalSpy>(&m_tokenController, &TokenController::error);
    }

    // Declared before the spy on purpose: members are destroyed in reverse order, so the spy goes
    // while the controller it watches still exists.
    TokenController m_tokenController;
    std::unique_ptr<QSignalSpy> m_errors;
};

TEST_F(TokenControllerTest, ChangesTheLabelAsSecurityOfficer)
{
    const CK_SLOT_ID slot = selectToken(QStringLiteral("Orvane Lumen"));
    EXPECT_TRUE(m_tokenController.changeLabel(kSoPin, QStringLiteral("Petrov")));
    EXPECT_EQ(Token::tokenLabel(slot), QStringLiteral("Petrov"));
    EXPECT_TRUE(errors().isEmpty());
    // The log entry carries the label just written, not the one the token had before the change.
    EXPECT_TRUE(logged(6, QStringLiteral("Изменение метки токена Petrov [Успех]")));
}

TEST_F(TokenControllerTest, ALabelTheTokenRefusesIsReportedAndNotWritten)
{
    const CK_SLOT_ID slot = selectToken(QStringLiteral("Orvane Lumen"));
    // The PIN is the right one, so the failure comes from the injected fault and not from a
    // refused login.
    addFault(QStringLiteral("QZ_SetLabel"), CKR_TEMPLATE_INCONSISTENT);
    EXPECT_FALSE(m_tokenController.changeLabel(kSoPin, QStringLiteral("Petrov")));
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().startsWith(kErrorPrefix + QStringLiteral("Ошибка в процессе установки метки. Код возврата: ")))
        << errors().first().toStdString();
    // The label is read back from the token itself, which must still hold the one it had when
    // added.
    EXPECT_EQ(Token::tokenLabel(slot), QStringLiteral("Orvane"));
    // A failing operation must close its session on the way out; one left open would be counted
    // here.
    EXPECT_EQ(openSessions(slot), 0u);
}

TEST_F(TokenControllerTest, AWrongSecurityOfficerPinRefusesEveryOfficerOperation)
{
    const CK_SLOT_ID slot = selectToken(QStringLiteral("Orvane Lumen"));
    const QString wrong = QStringLiteral("00000000");
    // Each of the four operations gets the same wrong officer PIN and must add exactly one
    // message, so the list compared below has four equal entries. An operation that reported
    // twice, or not at all, would break the match.
    EXPECT_FALSE(m_tokenController.changeLabel(wrong, QStringLiteral("x")));
    EXPECT_FALSE(m_tokenController.changeAdminPIN(wrong, QStringLiteral("11112222")));
    EXPECT_FALSE(m_tokenController.changeUserPIN(wrong, QStringLiteral("11112222"), true));
    EXPECT_FALSE(m_tokenController.unlockUserPin(wrong));
    const QString wrongPin = kErrorPrefix + QStringLiteral("Неправильный PIN-код");
    EXPECT_EQ(errors(), (QStringList{wrongPin, wrongPin, wrongPin, wrongPin}));
    // The old officer PIN still being accepted shows that it was neither replaced by 11112222 nor
    // blocked by the four wrong tries.
    EXPECT_TRUE(Token::checkPin(slot, kSoPin, true));
    EXPECT_EQ(openSessions(slot), 0u);
}

TEST_F(TokenControllerTest, ChangesBothPinsTheOfficerWithoutTheOldUserPin)
{
    const CK_SLOT_ID slot = selectToken(QStringLiteral("Orvane Lumen"));
    const QString newSo = QStringLiteral("11112222");
    const QString byOfficer = QStringLiteral("33334444");
    const QString byUser = QStringLiteral("55556666");

    // The steps build on one another and can't be reordered: the new officer PIN authorises
    // setting the user PIN, and that user PIN is then the old one for the user's own change.
    EXPECT_TRUE(m_tokenController.changeAdminPIN(kSoPin, newSo));
    EXPECT_TRUE(Token::checkPin(slot, newSo, true));
    EXPECT_TRUE(m_tokenController.changeUserPIN(newSo, byOfficer, true));
    EXPECT_TRUE(Token::checkPin(slot, byOfficer, false));
    // With false as the last argument the first PIN is the user's current one; with true, as
    // above, it is the officer's.
    EXPECT_TRUE(m_tokenController.changeUserPIN(byOfficer, byUser, false));
    EXPECT_TRUE(Token::checkPin(slot, byUser, false));
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(TokenControllerTest, UnblocksALockedUserPin)
{
    const CK_SLOT_ID slot = selectToken(QStringLiteral("Orvane Lumen"));
    // Sets the user's PIN counter to 0, so that even the correct PIN is refused below.
    ctl({QStringLiteral("set-pin-counters"), QStringLiteral("--slot-id"), QString::number(slot), QStringLiteral("--user"),
         QStringLiteral("0")});
    EXPECT_FALSE(m_tokenController.checkPin(kUserPin));
    ASSERT_EQ(errors().size(), 1);
    // The check reports the token's own words, without the prefix.
    EXPECT_FALSE(errors().first().startsWith(kErrorPrefix));
    EXPECT_TRUE(errors().first().contains(QStringLiteral("заблокирован"))) << errors().first().toStdString();

    // Unblocking keeps the PIN: the same kUserPin that was refused is accepted afterwards.
    EXPECT_TRUE(m_tokenController.unlockUserPin(kSoPin));
    EXPECT_TRUE(m_tokenController.checkPin(kUserPin));
    // Still the one message from the refused check; unblocking and the second check added none.
    EXPECT_EQ(errors().size(), 1);
}

TEST_F(TokenControllerTest, CheckPinNamesTheAttemptsLeftOrTheMissingSelection)
{
    selectToken(QStringLiteral("Orvane Lumen"));
    EXPECT_TRUE(m_tokenController.checkPin(kSoPin, true));
    EXPECT_FALSE(m_tokenController.checkPin(QStringLiteral("00000000")));
    // The token stays in its reader and the PIN below is correct, so the refusal can only come
    // from the missing selection.
    GlobalVals::instance()->setCurrentTokenIndex(-1);
    EXPECT_FALSE(m_tokenController.checkPin(kUserPin));
    ASSERT_EQ(errors().size(), 2);
    // One wrong try on a fresh token leaves 9. The officer's successful check before it doesn't
    // count against the user's PIN.
    EXPECT_TRUE(errors().at(0).endsWith(QStringLiteral("\nОсталось попыток ввода 9"))) << errors().at(0).toStdString();
    EXPECT_EQ(errors().at(1), QStringLiteral("Не выбран электронный ключ"));
}

// One call of initToken that must be refused, with the exact message expected.
struct InitRefusal {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* model; // nullptr: no token selected
    QString admPin;
    QString userPin;
    QString label;
    int attempts;
    QString message;
};

class InitTokenRefusalTest : public TokenControllerTest, public ::testing::WithParamInterface<InitRefusal>
{
};

TEST_P(InitTokenRefusalTest, RefusesBeforeTouchingTheToken)
{
    const InitRefusal& c = GetParam();
    CK_SLOT_ID slot = 0;
    // Without a model no token is added and slot keeps its 0, which is why both dumps are guarded
    // by the same condition.
    if (c.model)
        slot = selectToken(QString::fromUtf8(c.model));
    const QString before = c.model ? dump(slot) : QString();

    EXPECT_FALSE(m_tokenController.initToken(c.admPin, c.userPin, c.label, c.attempts));

    // Comparing the whole list checks the exact text, the missing prefix and that only one message
    // was sent.
    EXPECT_EQ(errors(), QStringList{c.message});
    if (c.model) {
        // Equal dumps before and after show that the refusal came before anything on the token
        // changed.
        EXPECT_EQ(dump(slot), before);
    }
}

// Acceptable values for the columns a row isn't about, so that a row is refused for the reason its
// name gives.
const QString kPin = QStringLiteral("12345678");
const QString kLabel = QStringLiteral("Label");

// With both PINs empty the administrator's is the one reported, which fixes the order of those two
// checks. 0 and -3 attempts share one message.
INSTANTIATE_TEST_SUITE_P(
    Checks, InitTokenRefusalTest,
    ::testing::Values(
        InitRefusal{"no_selection", nullptr, kPin, kPin, kLabel, 10, QStringLiteral("Не выбран электронный ключ Orvane")},
        InitRefusal{"gost_2", "Orvane GOST 2.0", kPin, kPin, kLabel, 10,
                    QStringLiteral("Не поддерживается форматирование электронного ключа Orvane данной модели")},
        InitRefusal{"stellon", "Stellon GOST", kPin, kPin, kLabel, 10,
                    QStringLiteral("Не поддерживается форматирование электронного ключа Orvane данной модели")},
        InitRefusal{"no_pins", "Orvane Lumen", QString(), QString(), kLabel, 10,
                    QStringLiteral("Не введен PIN-код администратора.")},
        InitRefusal{"no_user_pin", "Orvane Lumen", kPin, QString(), kLabel, 10,
                    QStringLiteral("Не введен PIN-код пользователя.")},
        InitRefusal{"no_label", "Orvane Lumen", kPin, kPin, QString(), 10,
                    QStringLiteral("Не задана метка электронного ключа Orvane.")},
        InitRefusal{"zero_attempts", "Orvane Lumen", kPin, kPin, kLabel, 0,
                    QStringLiteral("Некорректное значение максимального количества попыток ввода PIN-кода.")},
        InitRefusal{"negative_attempts", "Orvane Lumen", kPin, kPin, kLabel, -3,
                    QStringLiteral("Некорректное значение максимального количества попыток ввода PIN-кода.")}),
    [](const ::testing::TestParamInfo<InitRefusal>& info) { return std::string(info.param.name); });

// One attempt is the smallest limit accepted, next to the refused 0 in the table above. The limit
// is read back from the token's user counters, and the new user PIN and label are checked on the
// token too.
TEST_F(TokenControllerTest, InitialisesWithOneAttemptOnThePool)
{
    const CK_SLOT_ID slot = selectToken(QStringLiteral("Orvane Lumen"));
    const QString user = QStringLiteral("77776666");
    // Formatting takes the officer's PIN the token has.
    EXPECT_TRUE(m_tokenController.initToken(kSoPin, user, QStringLiteral("Fresh"), 1));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Token::checkPin(slot, user, false));
    EXPECT_EQ(Token::tokenLabel(slot), QStringLiteral("Fresh"));
    EXPECT_EQ(Token::readPinCounters(slot, false).limit, 1u);
}

TEST_F(TokenControllerTest, AFailedFormatIsReportedWithThePrefix)
{
    selectToken(QStringLiteral("Orvane Lumen"));
    // The arguments pass all the checks, so the call gets as far as C_InitToken and fails there.
    // That is why this message has the prefix and the refusals above don't.
    addFault(QStringLiteral("C_InitToken"), CKR_DEVICE_ERROR);
    EXPECT_FALSE(m_tokenController.initToken(kSoPin, kUserPin, kLabel, 10));
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().startsWith(
        kErrorPrefix + QStringLiteral("Ошибка в процессе форматирования электронного ключа Orvane.")))
        << errors().first().toStdString();
}

// The same model is refused by initToken; initCryptoToken2 takes only a user PIN and a label, with
// no officer PIN or attempt limit.
TEST_F(TokenControllerTest, InitialisesAGostTokenThroughTheVendorCall)
{
    const CK_SLOT_ID slot = selectToken(QStringLiteral("Stellon GOST"));
    EXPECT_TRUE(m_tokenController.initCryptoToken2(QStringLiteral("13579246"), QStringLiteral("Gost")));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Token::tokenLabel(slot), QStringLiteral("Gost"));
    EXPECT_TRUE(Token::checkPin(slot, QStringLiteral("13579246"), false));
    // The list hasn't been refreshed since the formatting, and the controller still answers with
    // the earlier label while the token itself already reads "Gost".
    EXPECT_EQ(m_tokenController.getCurrentTokenLabel(), QStringLiteral("Orvane"));
}

TEST_F(TokenControllerTest, NamesTheTokensPresentWithoutASelection)
{
    // Neither updateTokenList nor a selection follows, so slotIds and tokenLabel have to work from
    // the slots alone.
    const CK_SLOT_ID named = addToken(QStringLiteral("Orvane Lumen"), {QStringLiteral("--label"), QStringLiteral("Ivanov")});
    const CK_SLOT_ID blank = addToken(QStringLiteral("PRO"), {QStringLiteral("--label"), QString()});
    EXPECT_EQ(m_tokenController.slotIds(), (QList<int>{static_cast<int>(named), static_cast<int>(blank)}));
    EXPECT_EQ(m_tokenController.tokenLabel(static_cast<int>(named)), QStringLiteral("Ivanov"));
    // A token with an empty label is named by its model instead.
    EXPECT_EQ(m_tokenController.tokenLabel(static_cast<int>(blank)), QStringLiteral("PRO"));
    // An unknown slot, like a missing selection on the next line, gives an empty string and no
    // error signal.
    EXPECT_EQ(m_tokenController.tokenLabel(0x7777), QString());
    EXPECT_EQ(m_tokenController.getCurrentTokenLabel(), QString());
    EXPECT_TRUE(errors().isEmpty());
}

} // namespace
