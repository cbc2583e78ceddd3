/*
 * Checks the wait dialog on its own and as the one shared instance behind showWaitDialog,
 * hideWaitDialog and runProcessWithWaitDialog. The tests show real widgets, send them events and
 * count painted pixels, so they need a running QApplication. Labels are found by object name,
 * which ties the tests to the names in the form. The language and the process timeout live in
 * GlobalVals and are put back after use. The shared dialog outlives the tests that use it, so each
 * of them leaves it hidden.
 */
#include "global_vals.h"
#include "process_runner.h"
#include "waitrequestdialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QProcess>
#include <QTimer>
#include <QWidget>

namespace {

// A missing label gives a marker text with its name, so the comparison fails with a readable
// message instead of following a null pointer.
QString labelText(const QWidget* dialog, const char* name)
{
    const auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// How many pixels of the label's picture as shown are not background white.
int paintedPixels(QLabel* label)
{
    // grab() renders the label itself, so this counts what a user would see and not what the movie
    // holds.
    const QImage shown = label->grab().toImage();
    int painted = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            painted += shown.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    return painted;
}

// Sent straight to the widget, so the result does not depend on which window has the focus. The
// events it sets off are processed before the caller checks anything.
void pressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::processEvents();
}

TEST(WaitRequestDialog, FormTextsAndLogoFollowLanguage)
{
    // Index 0 holds the Russian logo and 1 the English one, for the comparison after the loop.
    QImage firstFrames[2];
    for (bool english : { false, true }) {
        // Set before the dialog is built. The texts expected below are the same in both passes;
        // the logo file is what follows the flag.
        GlobalVals::instance()->setLanguageIsEnglish(english);
        WaitRequestDialog dialog;
        EXPECT_EQ(dialog.objectName(), QStringLiteral("WaitRequestDialog"));
        EXPECT_EQ(dialog.size(), QSize(340, 158));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выполнение операции"));
        EXPECT_EQ(labelText(&dialog, "label_3"), QStringLiteral("Подождите, идет выполнение операции"));
        EXPECT_EQ(labelText(&dialog, "label"), QStringLiteral("Запрос"));
        auto* logo = dialog.findChild<QLabel*>(QStringLiteral("label_2"));
        ASSERT_NE(logo, nullptr);
        QMovie* movie = logo->movie();
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->fileName(), english ? QStringLiteral(":/images/en_logo_gif.gif") : QStringLiteral(":/images/ru_logo_gif.gif"));
        EXPECT_EQ(movie->scaledSize(), QSize(96, 96));
        // What is shown: an animation that plays, not an empty block.
        EXPECT_TRUE(movie->isValid());
        EXPECT_GT(movie->frameCount(), 1);
        // The state and the current picture are checked after show(), because the logo plays only
        // while its dialog is up.
        dialog.show();
        EXPECT_EQ(movie->state(), QMovie::Running);
        ASSERT_FALSE(movie->currentPixmap().isNull());
        EXPECT_EQ(movie->currentPixmap().size(), QSize(96, 96));
        // The threshold is a quarter of the block: 2304 of its 9216 pixels.
        EXPECT_GT(paintedPixels(logo), 96 * 96 / 4) << "the logo covers the block";
        firstFrames[english ? 1 : 0] = movie->currentImage();
    }
    EXPECT_NE(firstFrames[0], firstFrames[1]) << "the Russian and English logos differ";
    GlobalVals::instance()->setLanguageIsEnglish(false);
}

// By default QDialog answers Escape with reject(), which would hide the dialog while the operation
// still runs. Both the signal and the visibility are watched, and finish() is the way to close it.
TEST(WaitRequestDialog, EscapeDoesNotCloseOtherKeysPassOn)
{
    WaitRequestDialog dialog;
    bool rejected = false;
    QObject::connect(&dialog, &QDialog::rejected, [&rejected] { rejected = true; });
    dialog.show();
    pressKey(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(rejected);
    pressKey(&dialog, Qt::Key_A);
    EXPECT_TRUE(dialog.isVisible());
    dialog.finish();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(WaitRequestDialog, LanguageChangeResetsTheTextsAndKeepsTheLogo)
{
    WaitRequestDialog dialog;
    dialog.show();
    dialog.setText(QStringLiteral("Чтение списка токенов"));
    EXPECT_EQ(labelText(&dialog, "label"), QStringLiteral("Чтение списка токенов"));
    auto* logo = dialog.findChild<QLabel*>(QStringLiteral("label_2"));
    ASSERT_NE(logo, nullptr);
    QMovie* movie = logo->movie();
    ASSERT_NE(movie, nullptr);

    // Delivered directly to the dialog, so its handling has finished when sendEvent() returns. No
    // translator has to be installed for it.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&dialog, &change);
    // The text set by the caller is gone: the dialog is back to the text of its form.
    EXPECT_EQ(labelText(&dialog, "label"), QStringLiteral("Запрос"));
    // Setting a text on a QLabel drops its movie, so resetting all labels alike would lose the
    // logo. The same pointer shows it was neither dropped nor replaced.
    EXPECT_EQ(logo->movie(), movie) << "the logo stays";
    EXPECT_TRUE(logo->text().isEmpty()) << "no placeholder text in place of the logo";
    EXPECT_EQ(movie->state(), QMovie::Running);
    EXPECT_GT(paintedPixels(logo), 96 * 96 / 4);
}

// Events are processed until the condition holds, at most limitMsecs.
bool processEventsUntil(const std::function<bool()>& condition, int limitMsecs = 20000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition is tested before the clock, so one that already holds succeeds at once, and
    // false means that the time ran out.
    while (!condition()) {
        if (elapsed.hasExpired(limitMsecs))
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The shared dialog lives hidden for the whole session: its logo must not
// wake the GUI thread then. Frames are counted while a reference timer ticks
// through a span in which the running logo shows several.
TEST(SharedWaitDialog, TheLogoPlaysOnlyWhileTheDialogIsUp)
{
    WaitRequestDialog* dialog = sharedWaitDialog();
    QMovie* movie = dialog->findChild<QLabel*>(QStringLiteral("label_2"))->movie();
    ASSERT_NE(movie, nullptr);
    // At least 10 ms, as the movie may report no useful delay before it plays and the reference
    // timer needs a sensible interval.
    const int frameMsecs = std::max(movie->nextFrameDelay(), 10);
    int frames = 0;
    // The movie outlives this test while the lambda refers to a local variable, so the connection
    // is kept and cut at the end. Otherwise a later test that plays the logo would write to a
    // variable that is gone.
    const QMetaObject::Connection counting = QObject::connect(movie, &QMovie::frameChanged, [&frames] { ++frames; });
    // Counts frames over a span measured by another timer. The ticks prove that the event loop was
    // running, so a count of 0 means a stopped logo and not a stalled loop. Six ticks last about
    // as long as six frames.
    const auto framesDuringTicks = [&](int ticks) {
        frames = 0;
        int ticked = 0;
        QTimer reference;
        QObject::connect(&reference, &QTimer::timeout, [&ticked] { ++ticked; });
        reference.start(frameMsecs);
        EXPECT_TRUE(processEventsUntil([&] { return ticked >= ticks; }));
        return frames;
    };

    EXPECT_NE(movie->state(), QMovie::Running) << "never shown";
    EXPECT_EQ(framesDuringTicks(6), 0);

    showWaitDialog(QStringLiteral("Ожидание"), nullptr);
    EXPECT_EQ(movie->state(), QMovie::Running);
    // Frames that came with the start are dropped, so the three awaited next need a running event
    // loop.
    frames = 0;
    EXPECT_TRUE(processEventsUntil([&] { return frames >= 3; })) << "the logo plays while the dialog is up";

    hideWaitDialog();
    EXPECT_NE(movie->state(), QMovie::Running);
    EXPECT_EQ(framesDuringTicks(6), 0) << "no frame while hidden";
    QObject::disconnect(counting);
}

TEST(SharedWaitDialog, ReusedCentredModalAndBlocksParent)
{
    QWidget parent;
    parent.setGeometry(100, 200, 600, 400);
    parent.show();
    showWaitDialog(QStringLiteral("первая"), &parent);
    WaitRequestDialog* dialog = sharedWaitDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    // The mask keeps the window type and the frameless bit, so other flags Qt may set do not
    // matter.
    EXPECT_EQ(dialog->windowFlags() & (Qt::WindowType_Mask | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
    EXPECT_FALSE(parent.isEnabled());
    // Centred over the parent: with the parent at (100, 200) and a dialog of 340 by 158 this is x
    // = 100 + 130 = 230 and y = 200 + 121 = 321.
    EXPECT_EQ(dialog->pos(), QPoint(parent.x() + (600 - dialog->width()) / 2, parent.y() + (400 - dialog->height()) / 2));

    // A second call while the dialog is up changes the text of the same object. Calls are not
    // counted: the single hide below ends both, and it enables the first parent again although
    // this call passed none.
    showWaitDialog(QStringLiteral("вторая"), nullptr);
    EXPECT_EQ(sharedWaitDialog(), dialog);
    EXPECT_EQ(dialog->text(), QStringLiteral("вторая"));

    hideWaitDialog();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(parent.isEnabled());
}

TEST(SharedWaitDialog, RunProcessKeepsUiAliveAndAlwaysHides)
{
    QWidget parent;
    parent.show();
    // A generous limit for a command that would never end.
    GlobalVals::instance()->setProcessTimeoutMsecs(60000);
    // One command that runs until its input is closed and one that cannot start. The dialog has to
    // go away after both.
    for (const char* program : { "cat", "/nonexistent/program" }) {
        bool sawDialog = false;
        bool parentBlocked = false;
        QProcess process;
        // cat ends when its input is closed, which only this timer does once
        // the command runs: the command succeeds only when a timer fired
        // while it ran.
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            // Input closed before the command runs would prove nothing, so the timer keeps trying
            // until it does.
            if (process.state() != QProcess::Running)
                return;
            sawDialog = sharedWaitDialog()->isVisible() && sharedWaitDialog()->text() == QStringLiteral("Ожидание");
            parentBlocked = !parent.isEnabled();
            process.closeWriteChannel();
            check.stop();
        });
        // Started before the call below, which returns only when the command is over. The timer
        // can thus fire only if events are processed inside that call.
        check.start(10);
        process.setProgram(QLatin1String(program));
        runProcessWithWaitDialog(&parent, &process, QStringLiteral("Ожидание"));
        const bool slow = QByteArray(program) == "cat";
        EXPECT_EQ(processSucceeded(process), slow) << program;
        // A program that cannot start may never be seen running, so what the timer saw is checked
        // for cat alone.
        if (slow) {
            EXPECT_TRUE(sawDialog) << "a timer fired while the command ran, with the dialog up";
            EXPECT_TRUE(parentBlocked);
        }
        EXPECT_FALSE(sharedWaitDialog()->isVisible()) << program;
        EXPECT_TRUE(parent.isEnabled()) << program;
        QApplication::processEvents();
    }
    // The timeout belongs to the whole process, so later tests get the default back.
    GlobalVals::instance()->setProcessTimeoutMsecs(GlobalVals::kDefaultProcessTimeoutMsecs);
}

} // namespace
