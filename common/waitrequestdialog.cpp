#include "waitrequestdialog.h"

#include "ui_waitrequestdialog.h"

#include <QKeyEvent>
#include <QMovie>

WaitRequestDialog::WaitRequestDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::WaitRequestDialog>())
{
    m_ui->setupUi(this);
    setStyleSheet(QStringLiteral("background-color: white;"));
    m_movie = new QMovie(QStringLiteral(":/images/ru_logo_gif.gif"), QByteArray(), this);
    m_movie->setScaledSize(m_ui->label_2->maximumSize());
    m_ui->label_2->setMovie(m_movie);
    m_movie->start();
}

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

void WaitRequestDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
