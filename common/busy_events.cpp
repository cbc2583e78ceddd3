#include "busy_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace {

// The application, when the caller runs on its thread: the user's input
// comes only there, and a filter may watch an object of its own thread only
// (a token task waits for its programs on a thread of the pool).
QCoreApplication* applicationOfThisThread()
{
    QCoreApplication* const application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread() ? application : nullptr;
}

} // namespace

UserInputDropped::UserInputDropped()
{
    if (QCoreApplication* const application = applicationOfThisThread())
        application->installEventFilter(&m_filter);
}

UserInputDropped::~UserInputDropped()
{
    if (QCoreApplication* const application = applicationOfThisThread())
        application->removeEventFilter(&m_filter);
}

bool UserInputDropped::Filter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void processEventsWhileBusy()
{
    const UserInputDropped dropped;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
