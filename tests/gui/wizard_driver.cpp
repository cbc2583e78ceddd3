#include "wizard_driver.h"

#include "gui_objects.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

WizardDriver::WizardDriver(const QString& screenshotDir) : m_screenshotDir(screenshotDir)
{
    QDir().mkpath(m_screenshotDir);
    m_environment.prepareApplication();
}

bool WizardDriver::load()
{
    m_environment.attach(m_engine);
    m_engine.load(QUrl(QLatin1String(kMainQmlUrl)));
    if (!window())
        return false;
    return QTest::qWaitForWindowExposed(window());
}

QQuickWindow* WizardDriver::window() const
{
    const QList<QObject*> roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

namespace {

QQuickItem* findVisible(QQuickItem* item, const QString& objectName)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findVisible(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem* WizardDriver::find(const QString& objectName) const
{
    return window() ? findVisible(window()->contentItem(), objectName) : nullptr;
}

QString WizardDriver::currentScreen() const
{
    QQuickItem* stack = find(QStringLiteral("stackView"));
    if (!stack)
        return QString();
    auto* current = stack->property("currentItem").value<QQuickItem*>();
    return current ? current->objectName() : QString();
}

QVariant WizardDriver::property(const QString& objectName, const char* name) const
{
    QQuickItem* item = find(objectName);
    return item ? item->property(name) : QVariant();
}

bool WizardDriver::click(const QString& objectName)
{
    QQuickItem* item = find(objectName);
    if (!item || !item->isEnabled())
        return false;
    for (QQuickItem* placed = item; placed; placed = placed->parentItem()) {
        if (!QQuickTest::qWaitForItemPolished(placed))
            return false;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool WizardDriver::waitForScreen(const QString& objectName)
{
    return QTest::qWaitFor([&] { return currentScreen() == objectName; }, 30000);
}

QString WizardDriver::screenshot(const QString& name)
{
    const QString path = QDir(m_screenshotDir).filePath(name + QLatin1String(".png"));
    // grabWindow() gives nothing with the software back end on the offscreen
    // platform; grabbing the content item works on every back end.
    QSharedPointer<QQuickItemGrabResult> grab = window()->contentItem()->grabToImage();
    if (!grab)
        return QString();
    bool ready = false;
    QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [&ready] { ready = true; });
    if (!QTest::qWaitFor([&ready] { return ready; }, 30000))
        return QString();
    const QImage picture = grab->image();
    if (picture.isNull() || !picture.save(path))
        return QString();
    return path;
}

QFileDialog* WizardDriver::shownFileDialog()
{
    QFileDialog* dialog = nullptr;
    // Null says it did not come; the wait's own verdict adds nothing.
    static_cast<void>(QTest::qWaitFor([&dialog] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                dialog = found;
        }
        return dialog != nullptr;
    }, 5000));
    return dialog;
}

QStringList WizardDriver::warnings() const
{
    return m_environment.warnings();
}
