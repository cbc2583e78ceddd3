/*
 * Drives two Qt dialogs through their real buttons: the one that writes a password profile to a
 * token, and the message box that can open it. Token tests share a fixture with an emulated store
 * and one token: the dialog is shown, its line edit filled and a button clicked, while a
 * ModalWatcher deals with the message boxes that come up. The watcher has to exist before the
 * click, because the boxes appear during it. What was stored is then read back through a separate
 * Token object, not taken from the dialog's word. The remaining tests look at widgets alone and
 * set up no store.
 */
#include "emulated_token.h"
#include "modal_watcher.h"

#include "custommessagebox.h"
#include "editprofilewidget.h"
#include "global_vals.h"
#include "token.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTranslator>

#include <cstdlib>

namespace {

// The fixture's token is registered with this PIN, and the dialogs get the same one unless a test
// wants a mismatch, as the "00000000" rows do.
const QString Pin = QStringLiteral("12345678");
const QString Host = QStringLiteral("WS-01");

// Finds a button by its caption, so a test clicks what a user would read. The search covers nested
// children, the first exact match wins, and null comes back when no caption matches.
QPushButton* buttonWithText(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The dialog takes its slot as base 16 text without a prefix, so slot 17 is passed as "11".
QString hexSlot(CK_SLOT_ID slot)
{
    return QString::number(slot, 16);
}

// Googletest builds a new fixture object for each test, so profiles written by one test are gone
// in the next.
class ProfileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slot = store.addToken(QStringLiteral("Orvane Lumen"), Pin);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // library that did not start.
        ASSERT_TRUE(store.initialise());
    }
    // GlobalVals is a singleton and outlives the fixture; a restart flag raised by one test would
    // otherwise be seen by the next.
    void TearDown() override { GlobalVals::instance()->setDaemonRestartNeeded(false); }

    // The stored password of the user's profile; empty when there is none.
    QString storedPassword(const QString& user)
    {
        // Opens its own Token with the right PIN and slot, so the answer does not depend on what
        // the dialog was given. Handle 0 means that no profile matches this user and host. A
        // profile holding an empty password would look the same as no profile.
        Token token(Pin, slot);
        const CK_OBJECT_HANDLE profile = token.findProfile(user, Host);
        return profile == 0 ? QString() : token.readPassword(profile);
    }

    // Types the password and presses OK while the watcher answers the boxes.
    void submit(EditProfileWidget& dialog, const QString& password)
    {
        // Uses show() and not exec(), so control stays with the test. click() runs the connected
        // slots before it returns, which is why callers can check the boxes and the token straight
        // after submit().
        dialog.show();
        dialog.findChild<QLineEdit*>()->setText(password);
        buttonWithText(&dialog, QStringLiteral("OK"))->click();
    }

    // As a fixture member the store outlives the dialogs and Token objects that are local to a
    // test body.
    EmulatedTokenStore store;
    CK_SLOT_ID slot = 0;
};

TEST_F(ProfileDialogTest, CreatesTheProfileOnTheToken)
{
    // The fifth argument picks the mode, true for creating and false for editing; the last one
    // becomes the window title.
    EditProfileWidget dialog(QStringLiteral("alice"), Pin, Host, hexSlot(slot), true, QStringLiteral("Pellmar Drovak"));
    ModalWatcher watcher;
    submit(dialog, QStringLiteral("Secret-1"));

    // The summary has one "title / text" entry per box. Comparing the whole list also proves that
    // no second box was shown.
    EXPECT_EQ(watcher.summary(), QStringList{QStringLiteral("Успех / Профиль успешно создан!")});
    EXPECT_TRUE(dialog.done);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.password(), QStringLiteral("Secret-1"));
    EXPECT_EQ(storedPassword(QStringLiteral("alice")), QStringLiteral("Secret-1"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pellmar Drovak"));
}

TEST_F(ProfileDialogTest, RewritesThePasswordOfAnExistingProfile)
{
    {
        // The inner block destroys the seeding Token before the dialog works on the same slot. A
        // handle other than 0 means the profile was really created, without which the edit would
        // have nothing to rewrite.
        Token token(Pin, slot);
        ASSERT_NE(token.createProfile(QStringLiteral("bob"), Host, QStringLiteral("old"), false), 0UL);
    }
    EditProfileWidget dialog(QStringLiteral("bob"), Pin, Host, hexSlot(slot), false, QStringLiteral("t"));
    ModalWatcher watcher;
    submit(dialog, QStringLiteral("new-password"));

    EXPECT_EQ(watcher.summary(), QStringList{QStringLiteral("Успех / Пароль успешно изменен!")});
    EXPECT_TRUE(dialog.done);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(storedPassword(QStringLiteral("bob")), QStringLiteral("new-password"));
}

// One input the dialog must turn down. profileExists decides both what is stored beforehand and
// what has to be there afterwards.
struct InputCase {
    const char* name;
    const char* user;
    bool createMode;
    bool profileExists;
    const char* password;
    const char* box;        // the one box shown
    // True where the user can correct the input in the same dialog, false where there is no
    // profile to edit and the dialog closes.
    bool staysOpen;
};

// Googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// InputCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base next to the one from ProfileDialogTest.
class ProfileInputTest : public ProfileDialogTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(ProfileInputTest, RefusesWithAMessageAndWritesNothing)
{
    const InputCase& c = GetParam();
    const QString user = QString::fromUtf8(c.user);
    if (c.profileExists) {
        Token token(Pin, slot);
        // "kept" is a password that no row types, so an overwrite would show up in the last check.
        ASSERT_NE(token.createProfile(user, Host, QStringLiteral("kept"), false), 0UL);
    }
    EditProfileWidget dialog(user, Pin, Host, hexSlot(slot), c.createMode, QStringLiteral("t"));
    ModalWatcher watcher;
    submit(dialog, QString::fromUtf8(c.password));

    EXPECT_EQ(watcher.summary(), QStringList{QString::fromUtf8(c.box)});
    // value(0) yields a default entry when the list is empty, so a missing box ends as a failed
    // check and not as an out-of-range access.
    EXPECT_EQ(watcher.boxes().value(0).icon, QMessageBox::Critical);
    EXPECT_FALSE(dialog.done);
    EXPECT_EQ(dialog.isVisible(), c.staysOpen);
    EXPECT_EQ(storedPassword(user), c.profileExists ? QStringLiteral("kept") : QString());
}

// The first row lacks both password and user name and expects the password message, which fixes
// the order of the two checks. The second supplies "pw" to get as far as the user name. In the
// last row the input is complete and the lookup for "nobody" fails. The lambda turns the case name
// into the test name, so names may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, ProfileInputTest,
    ::testing::Values(
        InputCase{"create_without_password_or_user", "", true, false, "", "Ошибка / Пароль не задан!", true},
        InputCase{"create_without_user", "", true, false, "pw", "Ошибка / Имя пользователя не задано!", true},
        InputCase{"edit_without_password", "carol", false, true, "", "Ошибка / Пароль не задан!", true},
        InputCase{"edit_without_profile", "nobody", false, false, "pw",
                  "Ошибка / Не найден профиль на электронном ключе Orvane!", false}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// One way for the token access itself to fail. pin and slotText are what the dialog is told, while
// the fixture's token keeps its real PIN and slot.
struct TokenFailureCase {
    const char* name;
    bool createMode;
    const char* pin;
    // The table is built before any fixture runs, so the real slot cannot be written here and an
    // empty text stands for it.
    const char* slotText;   // empty: the token's slot
    // The end of the box text, after its fixed beginning. For a bad slot it quotes the slot text
    // as given.
    const char* reason;
};

void PrintTo(const TokenFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfileTokenFailureTest : public ProfileDialogTest, public ::testing::WithParamInterface<TokenFailureCase> {};

TEST_P(ProfileTokenFailureTest, ShowsTheCriticalBoxAndEndsTheApplicationLoopWithFailure)
{
    const TokenFailureCase& c = GetParam();
    // Looks at the first character alone: "" selects the real slot, while " " counts as a given
    // text and reaches the dialog.
    const QString slotText = *c.slotText ? QString::fromLatin1(c.slotText) : hexSlot(slot);
    EditProfileWidget dialog(QStringLiteral("dave"), QString::fromLatin1(c.pin), Host, slotText, c.createMode,
                             QStringLiteral("t"));
    ModalWatcher watcher;
    dialog.show();
    dialog.findChild<QLineEdit*>()->setText(QStringLiteral("pw"));
    // The click has to happen inside the running event loop, because ending a loop that has not
    // started has no effect and exec() would then keep waiting. A zero timer holds the click back
    // until exec() handles events.
    QTimer::singleShot(0, &dialog, [&dialog] { buttonWithText(&dialog, QStringLiteral("OK"))->click(); });
    const int status = QApplication::exec();

    // exec() returns the code that the loop was ended with, so this tells a failure exit from an
    // ordinary quit.
    EXPECT_EQ(status, EXIT_FAILURE);
    EXPECT_EQ(watcher.summary(),
              QStringList{QStringLiteral("Критическая ошибка / Критическая ошибка в взаимодействии с электронным ключом Orvane ")
                          + QString::fromUtf8(c.reason)});
    EXPECT_FALSE(dialog.done);
    EXPECT_TRUE(storedPassword(QStringLiteral("dave")).isEmpty());
}

// The last row passes a single space, since an empty text would select the real slot. Its expected
// message therefore ends in two spaces: the separator after the colon and the slot text itself.
INSTANTIATE_TEST_SUITE_P(Failures, ProfileTokenFailureTest,
    ::testing::Values(
        TokenFailureCase{"create_wrong_pin", true, "00000000", "", "Неправильный PIN-код"},
        TokenFailureCase{"edit_wrong_pin", false, "00000000", "", "Неправильный PIN-код"},
        TokenFailureCase{"slot_not_hexadecimal", true, "12345678", "slot-1",
                         "Некорректный идентификатор слота электронного ключа Orvane: slot-1"},
        TokenFailureCase{"slot_empty", false, "12345678", " ",
                         "Некорректный идентификатор слота электронного ключа Orvane:  "}),
    [](const ::testing::TestParamInfo<TokenFailureCase>& info) { return std::string(info.param.name); });

// The password is typed before cancelling, so the test shows that entered data is dropped and not
// just that an untouched dialog closes.
TEST_F(ProfileDialogTest, CancelLeavesNothingDone)
{
    EditProfileWidget dialog(QStringLiteral("erin"), Pin, Host, hexSlot(slot), true, QStringLiteral("t"));
    dialog.show();
    dialog.findChild<QLineEdit*>()->setText(QStringLiteral("pw"));
    buttonWithText(&dialog, QStringLiteral("Отмена"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.done);
    EXPECT_TRUE(storedPassword(QStringLiteral("erin")).isEmpty());
}

// Delivers a left button press straight to the label, which therefore need not be visible.
// sendEvent() is synchronous and takes no ownership, so the event can live on the stack. No
// release is sent: the press alone has to trigger the label.
void clickLabel(QLabel* label)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);
}

TEST(ProfileDialog, EyeShowsAndHidesThePassword)
{
    EditProfileWidget dialog(QStringLiteral("u"), Pin, Host, QStringLiteral("11"), true, QStringLiteral("t"));
    auto* eye = dialog.findChild<CustomQLabel*>();
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(eye, nullptr);
    // The expected icons are compared as images. The three assertions keep that comparison
    // meaningful: two null images are equal, so missing resources would otherwise let the icon
    // checks pass.
    const QImage open = QPixmap(QStringLiteral(":/images/visibility_24px.png")).toImage();
    const QImage crossed = QPixmap(QStringLiteral(":/images/visibility_off_24px.png")).toImage();
    ASSERT_FALSE(open.isNull());
    ASSERT_FALSE(crossed.isNull());
    ASSERT_NE(open, crossed);

    // The icon shows what a click will do, not the present state: the open eye goes with a hidden
    // password, the crossed one with a readable password.
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(eye->pixmap(Qt::ReturnByValue).toImage(), open);
    clickLabel(eye);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->pixmap(Qt::ReturnByValue).toImage(), crossed);
    clickLabel(eye);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(eye->pixmap(Qt::ReturnByValue).toImage(), open);
}

TEST(ProfileDialog, AsksInTheModesOwnWords)
{
    EditProfileWidget create(QStringLiteral("ivan"), Pin, Host, QStringLiteral("11"), true, QStringLiteral("t"));
    EditProfileWidget edit(QStringLiteral("ivan"), Pin, Host, QStringLiteral("11"), false, QStringLiteral("t"));
    QStringList createTexts;
    // Gathers the texts of all labels, so the check does not depend on which label holds the
    // prompt or on how many there are.
    for (QLabel* label : create.findChildren<QLabel*>())
        createTexts << label->text();
    QStringList editTexts;
    for (QLabel* label : edit.findChildren<QLabel*>())
        editTexts << label->text();
    EXPECT_TRUE(createTexts.contains(QStringLiteral(
        "Не удалось найти профиль \" ivan \". Для создания профиля \" ivan \" введите пароль пользователя \" ivan \" :")));
    EXPECT_TRUE(editTexts.contains(
        QStringLiteral("Не удалось подключиться по данным с профиля \" ivan \". Введите корректный пароль:")));
    // CustomizeWindowHint switches off Qt's default title bar hints, so the absent close button
    // hint really leaves the title bar without that button.
    EXPECT_FALSE(create.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(create.windowFlags() & Qt::CustomizeWindowHint);
}

// The arguments are user, PIN, host, hexadecimal slot and mode, where "1" creates and "0" edits.
struct ProfileButtonCase {
    QStringList args;
    const char* button;   // empty: no profile button
};

class MessageBoxProfileButtonTest : public ::testing::TestWithParam<ProfileButtonCase> {};

TEST_P(MessageBoxProfileButtonTest, OnlyAFullArgumentListGetsTheButton)
{
    // The box takes a pointer to the list. Declared first, the list is destroyed after the box.
    QStringList args = GetParam().args;
    CustomMessageBox box(QStringLiteral("Ошибка"), QStyle::SP_MessageBoxCritical, &args);
    // Looks for both captions in every case, so a box with the wrong button, or with both, fails
    // as well.
    const QStringList profileTexts = {QStringLiteral("Создать профиль"), QStringLiteral("Редактировать профиль")};
    QStringList found;
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (profileTexts.contains(button->text()))
            found << button->text();
    }
    const QString expected = QString::fromUtf8(GetParam().button);
    EXPECT_EQ(found, expected.isEmpty() ? QStringList() : QStringList{expected});
}

// The last row is complete but for the mode and gets no button, just like the empty list.
INSTANTIATE_TEST_SUITE_P(Arguments, MessageBoxProfileButtonTest,
    ::testing::Values(
        ProfileButtonCase{{}, ""},
        ProfileButtonCase{{"u", "1234", "WS", "11", "1"}, "Создать профиль"},
        ProfileButtonCase{{"u", "1234", "WS", "11", "0"}, "Редактировать профиль"},
        ProfileButtonCase{{"u", "1234", "WS", "11"}, ""}));

TEST(MessageBox, DetailsToggleAndTheBoxShrinksBack)
{
    QStringList none;
    CustomMessageBox box(QStringLiteral("Внимание"), QStyle::SP_MessageBoxWarning, &none);
    box.setText(QStringLiteral("text"));
    box.setDetailedText(QStringLiteral("line 1\nline 2"));
    box.setDetailsButtonTexts(QStringLiteral("Детали..."), QStringLiteral("Скрыть..."));
    box.show();
    // Lets the show and layout events run, so that later visibility and size checks see a laid-out
    // box.
    QCoreApplication::processEvents();
    QPushButton* toggle = buttonWithText(&box, QStringLiteral("Детали..."));
    ASSERT_NE(toggle, nullptr);
    auto* details = box.findChild<QMessageBoxDetailsText*>();
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(details->isVisible());
    EXPECT_EQ(box.findChild<QTextEdit*>()->toPlainText(), QStringLiteral("line 1\nline 2"));

    toggle->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(toggle->text(), QStringLiteral("Скрыть..."));
    EXPECT_TRUE(details->isVisible());
    // Both heights are taken while the details are open, as the second click hides them.
    const int openHeight = box.height();
    const int detailsHeight = details->height();
    ASSERT_GT(detailsHeight, 0);

    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Детали..."));
    EXPECT_FALSE(details->isVisible());
    // The box must give back the details and the one layout gap that came with them: open at 300
    // with details of 100 and a spacing of 6, it has to end at 194. No events are processed after
    // the click, so the height must be right when click() returns.
    EXPECT_EQ(box.height(), openHeight - detailsHeight - box.layout()->spacing());
}

// The title, the default details-button texts and the console's own ones,
// as each language's catalogue gives them.
TEST(MessageBox, TitleAndDetailsTextsFollowTheLanguage)
{
    // hide is the caption after the first click, show the one after the second, and details the
    // one after the captions are set explicitly.
    struct Case {
        const char* catalogue;
        const char* title;
        const char* hide;
        const char* show;
        const char* details;
    };
    const Case cases[] = {
        { "qz2FALocal_ru", "Ошибка", "Скрыть...", "Показать...", "Детали..." },
        { "qz2FALocal_en", "Error", "Hide...", "Show...", "Details..." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalogue);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(c.catalogue), QStringLiteral(DV_TRANSLATIONS_DIR)));
        // Must come before the box is built, because the title is translated during construction:
        // "Ошибка" goes in and, with the English catalogue, "Error" is read back.
        QCoreApplication::installTranslator(&translator);
        QStringList none;
        CustomMessageBox box(QStringLiteral("Ошибка"), QStyle::SP_MessageBoxCritical, &none);
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.title));
        const QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
        // The toggle has no caption until it is first clicked, so it is recognised by its empty
        // text.
        QPushButton* toggle = nullptr;
        for (QPushButton* button : buttons)
            toggle = button->text().isEmpty() ? button : toggle;
        ASSERT_NE(toggle, nullptr);
        toggle->click();
        EXPECT_EQ(toggle->text(), QString::fromUtf8(c.hide));
        toggle->click();
        EXPECT_EQ(toggle->text(), QString::fromUtf8(c.show));

        // Setting the captions changes the button at once. The details are closed at this point,
        // so the first of the two texts is expected, in translation.
        box.setDetailsButtonTexts(QStringLiteral("Детали..."), QStringLiteral("Скрыть..."));
        EXPECT_EQ(toggle->text(), QString::fromUtf8(c.details));
        // Takes this language out again, so the next round is answered by its own catalogue alone.
        QCoreApplication::removeTranslator(&translator);
    }
}

TEST(MessageBox, OkClosesOnlyTheBoxSoLaterDialogsStillWait)
{
    QStringList none;
    // The second round is the real check: had the first OK ended more than its own box, the next
    // exec() would not wait for its click.
    for (int round = 0; round < 2; ++round) {
        CustomMessageBox box(QStringLiteral("Уведомление"), QStyle::SP_MessageBoxInformation, &none);
        box.setButtonText(QStringLiteral("Понятно"));
        bool shown = false;
        // Fires inside the loop that exec() runs. If exec() returned early, the box would be
        // destroyed with its timer still pending and shown would stay false.
        QTimer::singleShot(20, &box, [&] {
            shown = box.isVisible();
            buttonWithText(&box, QStringLiteral("Понятно"))->click();
        });
        EXPECT_EQ(box.exec(), QDialog::Accepted) << "round " << round;
        EXPECT_TRUE(shown) << "round " << round;
    }
}

TEST_F(ProfileDialogTest, ProfileButtonOpensTheDialogForTheArguments)
{
    QStringList args = {QStringLiteral("frank"), Pin, Host, hexSlot(slot), QStringLiteral("1")};
    CustomMessageBox box(QStringLiteral("Ошибка"), QStyle::SP_MessageBoxCritical, &args);
    box.show();
    QString title;
    // Acts just on a visible EditProfileWidget and leaves other dialogs alone, so the success box
    // that follows still reaches the summary.
    ModalWatcher watcher([&title](QDialog* dialog) {
        auto* profileDialog = qobject_cast<EditProfileWidget*>(dialog);
        if (profileDialog == nullptr || !profileDialog->isVisible())
            return;
        title = profileDialog->windowTitle();
        profileDialog->findChild<QLineEdit*>()->setText(QStringLiteral("from-box"));
        buttonWithText(profileDialog, QStringLiteral("OK"))->click();
    });
    // The outer box stays on screen during the click and must not be answered or counted as one of
    // the expected boxes.
    watcher.setIgnored(&box);
    buttonWithText(&box, QStringLiteral("Создать профиль"))->click();

    // The argument list carries no title, so this one comes from the message box itself.
    EXPECT_EQ(title, QStringLiteral("Pellmar Drovak"));
    EXPECT_EQ(watcher.summary(), QStringList{QStringLiteral("Успех / Профиль успешно создан!")});
    EXPECT_EQ(storedPassword(QStringLiteral("frank")), QStringLiteral("from-box"));
}

} // namespace
