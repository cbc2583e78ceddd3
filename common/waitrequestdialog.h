#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMovie;
class QProcess;
class QWidget;

namespace Ui {
class WaitRequestDialog;
}

// The small modal window shown while a long operation runs. Escape does not
// close it: only the code that started the operation may, through finish().
class WaitRequestDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WaitRequestDialog(QWidget* parent = nullptr);
    ~WaitRequestDialog() override;

    void setText(const QString& text);
    QString text() const;
    void setBlockedWidget(QWidget* widget);
    void finish();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The logo plays only while the dialog is up: the shared dialog lives
    // hidden for the whole session, and a running animation would wake the
    // GUI thread at its frame rate all that time.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void retranslateTexts();

    std::unique_ptr<Ui::WaitRequestDialog> m_ui;
    QPointer<QWidget> m_blockedWidget;
    QMovie* m_movie = nullptr;
};

// The shared wait dialog: made on first use without a parent, deleted when
// the application is about to quit. GUI thread only.
WaitRequestDialog* sharedWaitDialog();
// Shows the shared dialog with text, centred over parent, which stays
// disabled until hideWaitDialog(). parent may be null.
void showWaitDialog(const QString& text, QWidget* parent);
void hideWaitDialog();
// runProcessAndWait() between showWaitDialog() and hideWaitDialog(); the
// dialog is hidden in every case. The caller judges the outcome with
// processSucceeded().
void runProcessWithWaitDialog(QWidget* parent, QProcess* process, const QString& text);
// Runs task on a task of Qt's global thread pool behind the shared dialog
// showing text; meanwhile the calling (GUI) thread keeps painting and its
// timers running but lets no user input in. The dialog is hidden in every
// case. The task must not throw.
void runTaskWithWaitDialog(const QString& text, const std::function<void()>& task);
