/*
 * Shows one shared modal window while a process or a background task runs, and hides it when the
 * work is over. The show function sets the text, centres the window over the caller's widget and
 * disables that widget; finish() undoes this. The two run functions pair showing with a scope
 * guard, so that an exception also hides the window. The dialog is kept in GlobalVals between
 * uses, so showing and hiding reach the same object.
 */
#include "waitrequestdialog.h"

#include "busy_events.h"
#include "dialog_images.h"
#include "global_vals.h"
#include "process_runner.h"
#include "ui_waitrequestdialog.h"

#include <QCoreApplication>
#include <QFuture>
#include <QKeyEvent>
#include <QLayout>
#include <QMovie>
#include <QThread>
#include <QtConcurrent>

namespace {

// Hides the dialog when the scope ends, however it ends.
class HideWaitDialogOnExit
{
public:
    // Spelled out because declaring the copy constructor, even as deleted, removes the implicit
    // default one.
    HideWaitDialogOnExit() = default;
    ~HideWaitDialogOnExit() { hideWaitDialog(); }
    HideWaitDialogOnExit(const HideWaitDialogOnExit&) = delete;
    HideWaitDialogOnExit& operator=(const HideWaitDialogOnExit&) = delete;
};

QString logoResource()
{
    return GlobalVals::instance()->languageIsEnglish() ? QStringLiteral(":/images/en_logo_gif.gif")
                                                       : QStringLiteral(":/images/ru_logo_gif.gif");
}

} // namespace

WaitRequestDialog::WaitRequestDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::WaitRequestDialog>())
{
    initDialogImages();
    m_ui->setupUi(this);
    setStyleSheet(QStringLiteral("background-color: white;"));
    // The logo is chosen once, for the language in use when the dialog is made.
    m_movie = new QMovie(logoResource(), QByteArray(), this);
    m_movie->setScaledSize(m_ui->label_2->maximumSize());
    m_ui->label_2->setMovie(m_movie);
}

// Defined here, where the form class is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
WaitRequestDialog::~WaitRequestDialog() = default;

void WaitRequestDialog::setText(const QString& text)
{
    m_ui->label->setText(text);
}

QString WaitRequestDialog::text() const
{
    return m_ui->label->text();
}

void WaitRequestDialog::setBlockedWidget(QWidget* widget)
{
    // Only remembers the widget: showWaitDialog() disables it and finish() enables it. The pointer
    // turns null by itself if the widget is destroyed during the operation.
    m_blockedWidget = widget;
}

void WaitRequestDialog::finish()
{
    if (m_blockedWidget)
        m_blockedWidget->setEnabled(true);
    m_blockedWidget.clear();
    close();
}

void WaitRequestDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog while its operation is still running.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WaitRequestDialog::showEvent(QShowEvent* event)
{
    m_movie->start();
    QDialog::showEvent(event);
}

void WaitRequestDialog::hideEvent(QHideEvent* event)
{
    m_movie->stop();
    QDialog::hideEvent(event);
}

void WaitRequestDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateTexts();
    QDialog::changeEvent(event);
}

// Only the title and the two text labels: the form's own retranslation would
// also give the logo's label its placeholder text, which replaces the logo.
void WaitRequestDialog::retranslateTexts()
{
    setWindowTitle(QCoreApplication::translate("WaitRequestDialog", "Выполнение операции"));
    m_ui->label_3->setText(QCoreApplication::translate("WaitRequestDialog", "Подождите, идет выполнение операции"));
    // This also replaces a text given by setText(); the next showWaitDialog() sets its own.
    m_ui->label->setText(QCoreApplication::translate("WaitRequestDialog", "Запрос"));
}

WaitRequestDialog* sharedWaitDialog()
{
    GlobalVals* globals = GlobalVals::instance();
    auto* dialog = qobject_cast<WaitRequestDialog*>(globals->waitDialogObject());
    if (!dialog) {
        // No parent: the dialog must outlive any window it blocks. The
        // application deletes it on its way out.
        dialog = new WaitRequestDialog();
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
        globals->setWaitDialogObject(dialog);
    }
    return dialog;
}

void showWaitDialog(const QString& text, QWidget* parent)
{
    WaitRequestDialog* dialog = sharedWaitDialog();
    dialog->setText(text);
    // Changing the flags hides a window that is already up, so show() has to come after this.
    dialog->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    if (parent) {
        // Let the layout settle the size first, so the centring uses the size shown.
        dialog->layout()->activate();
        dialog->setBlockedWidget(parent);
        QPoint position = parent->pos();
        if (position == QPoint(1, 1))
            position = parent->mapToGlobal(position);
        // A parent at (100, 100) of 800x600 and a dialog of 300x200 give (350, 300).
        dialog->move(position.x() + (parent->width() - dialog->width()) / 2, position.y() + (parent->height() - dialog->height()) / 2);
        parent->setEnabled(false);
    }
    dialog->setModal(true);
    dialog->show();
}

void hideWaitDialog()
{
    // Does not create the dialog: with none made yet there is nothing to hide.
    if (auto* dialog = qobject_cast<WaitRequestDialog*>(GlobalVals::instance()->waitDialogObject()))
        dialog->finish();
}

void runProcessWithWaitDialog(QWidget* parent, QProcess* process, const QString& text)
{
    showWaitDialog(text, parent);
    const HideWaitDialogOnExit hide;
    runProcessAndWait(process);
}

void runTaskWithWaitDialog(const QString& text, const std::function<void()>& task)
{
    showWaitDialog(text, nullptr);
    const HideWaitDialogOnExit hide;
    const QFuture<void> future = QtConcurrent::run(task);
    // Returning only once the task is finished lets it use the caller's locals by reference. The
    // pause keeps the polling from taking a whole processor core, at the cost of up to about 10 ms
    // of delay after the task ends.
    while (!future.isFinished()) {
        processEventsWhileBusy();
        QThread::msleep(10);
    }
}
