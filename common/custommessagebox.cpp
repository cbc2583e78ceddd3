/*
 * Builds a modal message box whose details area folds away and which may offer a button that opens
 * the profile dialog. The constructor creates the widgets and wires the buttons; the setters then
 * fill in the texts, and setDetailsButtonTexts() gives the details button its first caption. From
 * there textChange() flips the details area and keeps detailsShown in step with it. The profile
 * arguments stay in the caller's list and are read through the pointer both at construction and on
 * each click.
 */
#include "custommessagebox.h"

#include "dialog_window_flags.h"
#include "editprofilewidget.h"
#include "logger.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// The titles and details-button texts console mode hands the box: listed
// here so that the catalogue holds them in the box's context.
[[maybe_unused]] const char* const kCallerTexts[] = {
    QT_TRANSLATE_NOOP("CustomMessageBox", "Ошибка"),      QT_TRANSLATE_NOOP("CustomMessageBox", "Внимание"),
    QT_TRANSLATE_NOOP("CustomMessageBox", "Уведомление"), QT_TRANSLATE_NOOP("CustomMessageBox", "Детали..."),
    QT_TRANSLATE_NOOP("CustomMessageBox", "Скрыть..."),
};

// A caller's text as the box shows it: translated in the box's context when
// the catalogue knows it, else as given.
QString shownText(const QString& text)
{
    // Kept in a named variable so that the bytes behind constData() live until translate()
    // returns.
    const QByteArray source = text.toUtf8();
    return QCoreApplication::translate("CustomMessageBox", source.constData());
}

} // namespace

QMessageBoxDetailsText::QMessageBoxDetailsText(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    textEdit = new QTextEdit(this);
    textEdit->setReadOnly(true);
    // Keeps keyboard focus out of the text, so Tab moves among the buttons only.
    textEdit->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(textEdit);
}

void QMessageBoxDetailsText::setText(const QString& text)
{
    textEdit->setText(text);
}

CustomMessageBox::CustomMessageBox(const QString& title, QStyle::StandardPixmap icon, QStringList* profileArgs,
                                   QWidget* parent)
    : QDialog(parent)
    , hideText(tr("Hide..."))
    , showText(tr("Show..."))
    , profileArgs(profileArgs)
{
    textLabel = new QLabel(this);
    okButton = new QPushButton(tr("OK"), this);
    detailsButton = new QPushButton(this);
    details = new QMessageBoxDetailsText(this);
    setWindowFlags(dialogWindowFlags());
    setWindowTitle(shownText(title));

    QFont font = textLabel->font();
    font.setPixelSize(14);
    textLabel->setFont(font);
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignLeft);

    auto* grid = new QGridLayout(this);
    auto* messageRow = new QHBoxLayout;
    messageRow->setSpacing(20);
    messageRow->addWidget(makeIconLabel(icon));
    messageRow->addWidget(textLabel);
    grid->addLayout(messageRow, 0, 0);

    auto* buttonRow = new QHBoxLayout;
    // Reads the member, which the initializer list has already set. A null or empty list passes
    // silently without a button; a list of, say, three entries gets the warning below.
    if (hasProfileArguments()) {
        // "1" converts to 1 and gives the create caption, "0" gives the edit one.
        const bool create = profileArgs->at(4).toInt() != 0;
        profileButton = new QPushButton(create ? tr("Создать профиль") : tr("Редактировать профиль"), this);
        buttonRow->addWidget(profileButton, 1, Qt::AlignHCenter);
        connect(profileButton, &QPushButton::clicked, this, &CustomMessageBox::editProfile);
    } else if (profileArgs != nullptr && !profileArgs->isEmpty()) {
        log(LogWarning, tr("Неполный список параметров профиля: %1").arg(profileArgs->size()));
    }
    buttonRow->addWidget(okButton, 2, Qt::AlignRight);
    buttonRow->addWidget(detailsButton, 0);
    grid->addLayout(buttonRow, 1, 0);
    // Row 2 holds nothing and takes the spare height, so the message and buttons stay together at
    // the top.
    grid->setRowStretch(2, 1);
    grid->addWidget(details, 3, 0);

    connect(detailsButton, &QPushButton::clicked, this, &CustomMessageBox::textChange);
    // Closes this box only: quitting the application here would make every
    // later modal dialog of the process return at once.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Matches the initial detailsShown of false; textChange() relies on the two agreeing.
    details->hide();
}

QLabel* CustomMessageBox::makeIconLabel(QStyle::StandardPixmap icon)
{
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    auto* label = new QLabel(this);
    label->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

bool CustomMessageBox::hasProfileArguments() const
{
    // The exact count is what makes at(0) to at(4) valid for the callers of this check.
    return profileArgs != nullptr && profileArgs->size() == ProfileArgumentCount;
}

void CustomMessageBox::setText(const QString& text)
{
    // Shown as given: unlike the title and the details captions, this text does not go through
    // shownText(), so the caller passes it already translated.
    textLabel->setText(text);
}

void CustomMessageBox::setButtonText(const QString& text)
{
    okButton->setText(text);
}

void CustomMessageBox::setDetailedText(const QString& text)
{
    details->setText(text);
}

void CustomMessageBox::setDetailsButtonTexts(const QString& showText, const QString& hideText)
{
    this->showText = shownText(showText);
    this->hideText = shownText(hideText);
    // This is the caption for the folded state, so call this before the details are opened.
    detailsButton->setText(this->showText);
}

void CustomMessageBox::textChange()
{
    if (detailsShown) {
        // The heights are taken before hide(), while the layout still includes the details.
        const int boxHeight = height();
        const int detailsHeight = details->height();
        const int spacing = layout()->spacing();
        detailsButton->setText(showText);
        details->hide();
        detailsShown = false;
        // Lets the layout drop its minimum height first; otherwise the resize below could be held
        // at the old minimum. User input waits, so a second click cannot re-enter this slot
        // halfway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // With a height of 400, details of 190 and spacing of 6, the box shrinks to 204.
        resize(width(), boxHeight - detailsHeight - spacing);
    } else {
        detailsButton->setText(hideText);
        // No resize is needed here: the layout raises the minimum height and the box grows to it.
        details->show();
        detailsShown = true;
    }
}

void CustomMessageBox::editProfile()
{
    // Checked again because the slot is public and the caller's list may have changed since
    // construction.
    if (!hasProfileArguments())
        return;
    const QStringList& args = *profileArgs;
    EditProfileWidget dialog(args.at(0), args.at(1), args.at(2), args.at(3), QVariant(args.at(4)).toBool(),
                             QStringLiteral("Pellmar Drovak"));
    // Blocks until the profile dialog closes; its result is not used and this box stays open.
    dialog.exec();
}
