#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

// Answers the modal windows that code under test opens: every message box
// is recorded and closed; any other visible dialog goes to the handler.
// Polls from the event loops that the modal windows run.
class ModalWatcher : public QObject
{
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    explicit ModalWatcher(std::function<void(QDialog*)> dialogHandler = {});

    QList<Box> boxes() const { return m_boxes; }
    // "title / text" of each box, for readable comparisons.
    QStringList summary() const;
    void setIgnored(QDialog* dialog) { m_ignored = dialog; }

private:
    void poll();

    QTimer m_timer;
    QList<Box> m_boxes;
    std::function<void(QDialog*)> m_dialogHandler;
    QDialog* m_ignored = nullptr;
    QSet<QDialog*> m_handled;
};
