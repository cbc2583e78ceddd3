/*
 * Scans the top-level widgets from a 10 ms timer, which also fires in the nested event loop of a
 * modal window, so code blocked in exec() can be released.
 */
#include "modal_watcher.h"

#include <QApplication>

ModalWatcher::ModalWatcher(std::function<void(QDialog*)> dialogHandler)
    : m_dialogHandler(std::move(dialogHandler))
{
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
    m_timer.start(10);
}

QStringList ModalWatcher::summary() const
{
    QStringList lines;
    for (const Box& box : m_boxes)
        lines << box.title + QStringLiteral(" / ") + box.text;
    return lines;
}

void ModalWatcher::poll()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            m_boxes.append({box->windowTitle(), box->text(), box->icon()});
            // Closing hides the box, so the next poll passes over it and it is recorded once.
            box->done(QMessageBox::Ok);
        } else if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            if (dialog == m_ignored || !dialog->isModal() || !m_dialogHandler || m_handled.contains(dialog))
                continue;
            // Marked before the handler runs, because the dialog stays visible over later polls
            // and would be handed over again.
            m_handled.insert(dialog);
            // Outside this timer's slot: the handler may open modal windows
            // of its own, and a timer never fires inside its own slot.
            QTimer::singleShot(0, dialog, [this, dialog] { m_dialogHandler(dialog); });
        }
    }
}
