#include "wizard_driver.h"

#include "gui_objects.h"
#include "x11_tools.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>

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

// The rectangle, in scene coordinates, where a text item paints its words:
// beyond its own bounds when they do not fit and nothing wraps or elides them.
QRectF paintedRect(const QQuickItem* text)
{
    const qreal contentWidth = text->property("contentWidth").toReal();
    const qreal contentHeight = text->property("contentHeight").toReal();
    const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    qreal x = 0;
    if (horizontal & Qt::AlignRight)
        x = text->width() - contentWidth;
    else if (horizontal & Qt::AlignHCenter)
        x = (text->width() - contentWidth) / 2;
    qreal y = 0;
    if (vertical & Qt::AlignBottom)
        y = text->height() - contentHeight;
    else if (vertical & Qt::AlignVCenter)
        y = (text->height() - contentHeight) / 2;
    return text->mapRectToScene(QRectF(x, y, contentWidth, contentHeight));
}

bool inside(const QRectF& inner, const QRectF& outer)
{
    // Half a pixel for rounding of fractional layouts.
    return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
}

QString describe(const QQuickItem* text, const QRectF& rect)
{
    return QStringLiteral("\"%1\" (%2) at %3,%4 %5x%6")
        .arg(text->property("text").toString().left(80), text->objectName())
        .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QRectF boundsOf(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Why the part of the item shown at this rectangle (scene coordinates) is
// cut, or an empty text when it is seen whole or scrolls into view. Only the
// content of a flickable scrolls: its scroll bars and the like lie on the
// flickable itself. A moving item (a list's delegate coming in) may lie
// outside the content for a while; with movable only what the view shows of
// it is judged.
QString cutReason(const QQuickItem* item, QRectF shown, const QRectF& windowRect, bool movable = false)
{
    const QQuickItem* below = item;
    for (const QQuickItem* ancestor = item->parentItem(); ancestor; below = ancestor, ancestor = ancestor->parentItem()) {
        const QRectF bounds = boundsOf(ancestor);
        if (ancestor->inherits("QQuickFlickable")
            && below == ancestor->property("contentItem").value<QQuickItem*>()) {
            const auto* content = ancestor->property("contentItem").value<QQuickItem*>();
            // A list's header lies before its origin, so the content starts
            // there; an unset content size (-1) is the view's own.
            const qreal contentWidth = ancestor->property("contentWidth").toReal();
            const qreal contentHeight = ancestor->property("contentHeight").toReal();
            const QRectF extent = content->mapRectToScene(
                QRectF(ancestor->property("originX").toReal(), ancestor->property("originY").toReal(),
                       contentWidth < 0 ? ancestor->width() : contentWidth,
                       contentHeight < 0 ? ancestor->height() : contentHeight));
            if (!movable && !inside(shown, extent))
                return QStringLiteral("outside the scrolled content of ") + ancestor->objectName();
            shown = shown.intersected(bounds);
            if (shown.isEmpty())
                return QString();
        } else if (ancestor->clip() && !inside(shown, bounds)) {
            return QStringLiteral("clipped by ") + QString::fromLatin1(ancestor->metaObject()->className()) +
                   QLatin1Char(' ') + ancestor->objectName();
        }
    }
    return inside(shown, windowRect) ? QString() : QStringLiteral("outside the window");
}

// Why the text is cut, or an empty text when it is readable whole.
QString textCutReason(const QQuickItem* text, const QRectF& windowRect)
{
    if (text->property("truncated").toBool())
        return QStringLiteral("elided");
    return cutReason(text, paintedRect(text), windowRect);
}

// Controls a person works with: a part cut off at an edge that does not
// scroll (a combo box's arrow, a check box's box) is a part they cannot see
// or reach.
bool isInputControl(const QQuickItem* item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox")
           || item->inherits("QQuickTextField") || item->inherits("QQuickSpinBox");
}

// A flickable that holds more than its width shows it with a horizontal
// scroll bar drawn at rest; one drawn only while the pointer moves it leaves
// a table's last column cut off with nothing saying that it scrolls. The bar
// is attached to the flickable, or to the scroll view around it.
bool sidewaysScrollShown(const QQuickItem* flickable)
{
    QList<QQuickItem*> candidates = flickable->childItems();
    if (flickable->parentItem())
        candidates += flickable->parentItem()->childItems();
    return std::any_of(candidates.cbegin(), candidates.cend(), [](const QQuickItem* bar) {
        constexpr int kAlwaysOn = 2;
        return bar->inherits("QQuickScrollBar") && bar->isVisible() && bar->opacity() > 0
               && bar->property("orientation").toInt() == Qt::Horizontal
               && (bar->property("policy").toInt() == kAlwaysOn || bar->property("active").toBool());
    });
}

bool hidesItsWidth(const QQuickItem* flickable)
{
    // An unset content width (-1) is the view's own.
    return flickable->property("contentWidth").toReal() > flickable->width() + 0.5 && !sidewaysScrollShown(flickable);
}

// A combo box shows its choice in a text input, not a text item: the choice
// is cut when it is wider than the room the box leaves it. An editable box
// scrolls what is typed, as any field does.
bool comboChoiceCut(const QQuickItem* box)
{
    if (box->property("editable").toBool())
        return false;
    const auto* shown = box->property("contentItem").value<QQuickItem*>();
    if (!shown || !shown->inherits("QQuickTextInput") || shown->property("text").toString().isEmpty())
        return false;
    const qreal room = shown->width() - shown->property("leftPadding").toReal() - shown->property("rightPadding").toReal();
    // The input counts its cursor's pixel in its content.
    return shown->property("contentWidth").toReal() > room + 1.5;
}

void collectCut(QQuickItem* item, const QRectF& windowRect, QStringList& cut)
{
    if (!item->isVisible() || item->opacity() == 0)
        return;
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
        const QString reason = textCutReason(item, windowRect);
        if (!reason.isEmpty())
            cut << describe(item, paintedRect(item)) + QStringLiteral(": ") + reason;
    }
    if (isInputControl(item) && item->width() > 0 && item->height() > 0) {
        const QString reason = cutReason(item, boundsOf(item), windowRect, true);
        if (!reason.isEmpty())
            cut << QStringLiteral("%1 (%2) at its edge: %3")
                       .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(), reason);
    }
    if (item->inherits("QQuickFlickable") && hidesItsWidth(item)) {
        cut << QStringLiteral("%1 (%2) is %3 wide for content of %4 and shows no horizontal scroll bar")
                   .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
                   .arg(item->width()).arg(item->property("contentWidth").toReal());
    }
    if (item->inherits("QQuickComboBox") && comboChoiceCut(item)) {
        const auto* shown = item->property("contentItem").value<QQuickItem*>();
        cut << QStringLiteral("combo box \"%1\" (%2) is %3 wide for its choice of %4: cut")
                   .arg(item->property("displayText").toString().left(80), item->objectName())
                   .arg(shown->width()).arg(shown->property("contentWidth").toReal());
    }
    for (QQuickItem* child : item->childItems())
        collectCut(child, windowRect, cut);
}

void polishTree(QQuickItem* item)
{
    if (!item->isVisible())
        return;
    static_cast<void>(QQuickTest::qWaitForItemPolished(item));
    for (QQuickItem* child : item->childItems())
        polishTree(child);
}

} // namespace

QStringList WizardDriver::cutTexts() const
{
    QStringList cut;
    QQuickWindow* shownWindow = window();
    if (!shownWindow)
        return { QStringLiteral("no window") };
    polishTree(shownWindow->contentItem());
    collectCut(shownWindow->contentItem(), QRectF(0, 0, shownWindow->width(), shownWindow->height()), cut);
    return cut;
}

QStringList WizardDriver::cutTextsInSmallWindows(const QString& pictureName)
{
    QQuickWindow* shownWindow = window();
    if (!shownWindow)
        return { QStringLiteral("no window") };
    // The content follows the window only once the resize is handled.
    const auto resized = [shownWindow](const QSize& size) {
        shownWindow->resize(size);
        return QTest::qWaitFor([&] { return shownWindow->size() == size && shownWindow->contentItem()->size() == size; },
                               5000);
    };
    const QSize ownSize = shownWindow->size();
    QStringList cut;
    for (const QSize& size : { shownWindow->minimumSize(), QSize(1024, 768) }) {
        const QString prefix = QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height());
        if (!resized(size)) {
            cut << prefix + QStringLiteral("the window was not resized");
            continue;
        }
        for (const QString& text : cutTexts())
            cut << prefix + text;
        if (!pictureName.isEmpty() && screenshot(pictureName + QLatin1Char('_') + QString::number(size.width())).isEmpty())
            cut << prefix + QStringLiteral("no picture");
    }
    if (!resized(ownSize))
        cut << QStringLiteral("the window did not get its own size back");
    return cut;
}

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

bool WizardDriver::blurCoversItsSource(const QString& objectName) const
{
    const QQuickItem* blur = find(objectName);
    const auto* source = blur ? blur->property("source").value<QQuickItem*>() : nullptr;
    return source && QRectF(source->mapToScene(QPointF()), source->size()) == QRectF(blur->mapToScene(QPointF()), blur->size());
}

void WizardDriver::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window(), key, modifiers);
}

namespace {

// Notes the release of one key on its way into the window.
class ReleaseSeen : public QObject
{
public:
    explicit ReleaseSeen(Qt::Key key) : m_key(key) {}
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == m_key)
            m_seen = true;
        return QObject::eventFilter(watched, event);
    }

private:
    const Qt::Key m_key;
    bool m_seen = false;
};

} // namespace

bool WizardDriver::sendKeyToDisplay(Qt::Key key)
{
    static const QHash<int, QByteArray> names = {
        { Qt::Key_Return, "Return" }, { Qt::Key_Escape, "Escape" }, { Qt::Key_Space, "space" }, { Qt::Key_Tab, "Tab" },
        { Qt::Key_Up, "Up" },         { Qt::Key_Down, "Down" },     { Qt::Key_Left, "Left" },   { Qt::Key_Right, "Right" },
        { Qt::Key_Shift, "Shift_L" },
    };
    if (!names.contains(key) || !window())
        return false;
    // Focused on the server first: without a window manager no window has
    // the keyboard until one is given it.
    xdotool("windowfocus --sync " + QByteArray::number(window()->winId()) + "\nkey " + names.value(key) + '\n');
    return true;
}

bool WizardDriver::keyOnDisplay(Qt::Key key)
{
    if (!sendKeyToDisplay(key))
        return false;
    // Then Shift, which nothing acts on, until the window takes one: the
    // display sends the keys in order, so by then the key's press and
    // release have been handled, or dropped by a handler still busy (which
    // drops a Shift sent meanwhile as well).
    ReleaseSeen marker(Qt::Key_Shift);
    window()->installEventFilter(&marker);
    for (int attempt = 0; attempt < 30 && !marker.seen(); ++attempt) {
        sendKeyToDisplay(Qt::Key_Shift);
        static_cast<void>(QTest::qWaitFor([&] { return marker.seen(); }, 1000));
    }
    window()->removeEventFilter(&marker);
    return marker.seen();
}

void WizardDriver::type(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window(), c.toLatin1());
}

QQuickItem* WizardDriver::focused() const
{
    return window() ? window()->activeFocusItem() : nullptr;
}

QString WizardDriver::focusedName() const
{
    const QQuickItem* item = focused();
    if (!item)
        return QString();
    return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
}

namespace {

// A shown focus frame drawn for the item: its target, and around it.
bool framed(QQuickItem* item, const QQuickItem* target)
{
    if (!item->isVisible())
        return false;
    if (item->objectName() == QLatin1String("focusFrame") && item->property("target").value<QQuickItem*>() == target) {
        const QRectF frame = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return frame.contains(target->mapRectToScene(QRectF(0, 0, target->width(), target->height())));
    }
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [target](QQuickItem* child) { return framed(child, target); });
}

} // namespace

bool WizardDriver::focusShownOn(const QString& objectName) const
{
    // A view or a box may pass the focus on to an item of its own (a list's
    // current row, a box's text): it still holds the keys.
    QQuickItem* item = find(objectName);
    return item && item->hasActiveFocus() && framed(window()->contentItem(), item);
}

QStringList WizardDriver::tabUntil(const QString& objectName, Qt::KeyboardModifiers modifiers)
{
    QStringList stops;
    for (int i = 0; i < 20 && !focusShownOn(objectName); ++i) {
        key(Qt::Key_Tab, modifiers);
        stops << focusedName();
    }
    return stops;
}

QStringList WizardDriver::warnings() const
{
    return m_environment.warnings();
}
