/*
 * Shows a dialog that takes an account password and writes it to a logon profile on a token. The
 * constructor builds the widgets and, by createMode, binds OK to createProfile() or editProfile().
 * Either slot opens its own token session through openToken(), checks what was typed, writes, sets
 * done on success and closes the dialog. A DVException on the way goes to reportTokenFailure(),
 * which leaves the event loop. The eye label and the password field hold separate states, kept in
 * step because one click drives both.
 */
#include "editprofilewidget.h"

#include "dialog_images.h"
#include "dialog_window_flags.h"
#include "dvexception.h"
#include "token.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

// Outside any namespace, as the resource registration requires.
void initDialogImages()
{
    Q_INIT_RESOURCE(dvtoken_images);
}

CustomQLabel::CustomQLabel()
{
    initDialogImages();
    pixmapOff = QPixmap(QStringLiteral(":/images/visibility_off_24px.png"));
    pixmapOn = QPixmap(QStringLiteral(":/images/visibility_24px.png"));
    // The open eye comes first, matching nextOff, which starts true: the first click must bring
    // the crossed-out one.
    setPixmap(pixmapOn);
}

void CustomQLabel::mousePressEvent(QMouseEvent* event)
{
    // The signal goes out on the press, not the release, and for whichever mouse button was
    // pressed.
    QLabel::mousePressEvent(event);
    emit clicked();
}

void CustomQLabel::updatePixmap()
{
    // nextOff names the icon to show next, not the one on screen: with true the crossed-out eye
    // appears and the flag turns false, so the second click brings the open eye back.
    setPixmap(nextOff ? pixmapOff : pixmapOn);
    nextOff = !nextOff;
}

EditProfileWidget::EditProfileWidget(const QString& userName, const QString& pin, const QString& domain,
                                     const QString& slotIdHex, bool createMode, const QString& title, QWidget* parent)
    : QDialog(parent)
    , slotIdHex(slotIdHex)
    , domain(domain)
    , pin(pin)
    , userName(userName)
    , title(title)
    , createMode(createMode)
{
    passwordEdit = new QLineEdit(this);
    passwordEdit->setFixedHeight(25);
    passwordEdit->setEchoMode(QLineEdit::Password);
    okButton = new QPushButton(tr("OK"), this);
    cancelButton = new QPushButton(tr("Отмена"), this);
    setWindowFlags(dialogWindowFlags());
    setWindowTitle(title);
    buildLayout();
}

void EditProfileWidget::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);

    const QString text = createMode
        ? tr("Не удалось найти профиль \" %1 \". Для создания профиля \" %1 \" введите пароль пользователя \" %1 \" :")
        : tr("Не удалось подключиться по данным с профиля \" %1 \". Введите корректный пароль:");
    // One arg() call fills every %1, so the user name lands in all three places of the creation
    // text.
    auto* label = new QLabel(text.arg(userName), this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    layout->addWidget(label);

    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(passwordEdit);
    // Made without a parent; it gets this dialog as its parent when passwordRow joins the main
    // layout below, and is deleted with it.
    auto* eye = new CustomQLabel;
    passwordRow->addWidget(eye);
    layout->addLayout(passwordRow);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(20);
    buttonRow->addWidget(okButton, 0, Qt::AlignRight);
    buttonRow->addStretch(20);
    buttonRow->addWidget(cancelButton, 1, Qt::AlignLeft);
    buttonRow->addStretch(20);
    layout->addLayout(buttonRow);

    // Both slots hang on the same signal. Calling either one from elsewhere would leave the icon
    // and the echo mode out of step.
    connect(eye, &CustomQLabel::clicked, this, &EditProfileWidget::toggleEchoMode, Qt::DirectConnection);
    connect(eye, &CustomQLabel::clicked, eye, &CustomQLabel::updatePixmap);
    // The choice is made once, here: changing createMode later would not rebind the button.
    if (createMode)
        connect(okButton, &QPushButton::clicked, this, &EditProfileWidget::createProfile);
    else
        connect(okButton, &QPushButton::clicked, this, &EditProfileWidget::editProfile);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void EditProfileWidget::toggleEchoMode()
{
    passwordEdit->setEchoMode(passwordEdit->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                              : QLineEdit::Password);
}

QString EditProfileWidget::password() const
{
    return passwordEdit->text();
}

// The caller owns the token, and its session lasts as long as the returned pointer.
std::unique_ptr<Token> EditProfileWidget::openToken() const
{
    // A slot id that is not hexadecimal must not quietly become slot 0.
    bool ok = false;
    // Base 16 also takes a 0x prefix: "1f" and "0x1f" both give slot 31.
    const qulonglong slotId = slotIdHex.toULongLong(&ok, 16);
    if (!ok)
        throw DVException(tr("Некорректный идентификатор слота электронного ключа Orvane: %1").arg(slotIdHex));
    return std::make_unique<Token>(pin, static_cast<CK_SLOT_ID>(slotId), false);
}

void EditProfileWidget::reportTokenFailure(const QString& message)
{
    QMessageBox::critical(nullptr, tr("Критическая ошибка"),
                          tr("Критическая ошибка в взаимодействии с электронным ключом Orvane ") + message);
    // exit() only tells the event loop to return with this status. Control comes back to the
    // caller, and the dialog is not closed here.
    QCoreApplication::exit(EXIT_FAILURE);
}

void EditProfileWidget::createProfile()
{
    try {
        // The token is opened before the input is checked, so a bad slot id is reported ahead of
        // an empty password.
        const std::unique_ptr<Token> token = openToken();
        const QString newPassword = password();
        if (newPassword.isEmpty()) {
            QMessageBox::critical(nullptr, tr("Ошибка"), tr("Пароль не задан!"), QMessageBox::Ok);
            // Returning without close() keeps the dialog up for another try; the token is released
            // here and the next click opens a new one.
            return;
        }
        if (userName.isEmpty()) {
            QMessageBox::critical(nullptr, tr("Ошибка"), tr("Имя пользователя не задано!"), QMessageBox::Ok);
            return;
        }
        // Zero means that no profile was created; another value counts as success.
        if (token->createProfile(userName, domain, newPassword, false) != 0) {
            QMessageBox::about(nullptr, tr("Успех"), tr("Профиль успешно создан!"));
            done = true;
        } else {
            QMessageBox::critical(nullptr, tr("Ошибка"), tr("Не удалось создать профиль на электронном ключе Orvane"),
                                  QMessageBox::Ok);
        }
        // Reached after a refused write too: the caller tells the two outcomes apart by done,
        // which then stays false.
        close();
    } catch (const DVException& e) {
        // The session is already closed: the token went out of scope.
        reportTokenFailure(e.message);
    }
}

void EditProfileWidget::editProfile()
{
    try {
        const std::unique_ptr<Token> token = openToken();
        const CK_OBJECT_HANDLE profile = token->findProfile(userName, domain);
        // Zero stands for no matching profile. Typing another password cannot help then, so the
        // dialog closes, unlike for an empty password below.
        if (profile == 0) {
            QMessageBox::critical(nullptr, tr("Ошибка"), tr("Не найден профиль на электронном ключе Orvane!"),
                                  QMessageBox::Ok);
            close();
            return;
        }
        const QString newPassword = password();
        if (newPassword.isEmpty()) {
            QMessageBox::critical(nullptr, tr("Ошибка"), tr("Пароль не задан!"), QMessageBox::Ok);
            return;
        }
        if (token->setProfilePassword(profile, newPassword)) {
            QMessageBox::about(nullptr, tr("Успех"), tr("Пароль успешно изменен!"));
            done = true;
        } else {
            QMessageBox::critical(nullptr, tr("Ошибка"), tr("Не удалось записать новый пароль на профиль!"),
                                  QMessageBox::Ok);
        }
        close();
    } catch (const DVException& e) {
        reportTokenFailure(e.message);
    }
}
