/*
 * Settles once, from the environment and the arguments, whether a user can see windows, and sends
 * critical messages to a box or to standard error and the log accordingly.
 */
#include "display_mode.h"

#include "logger.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

namespace {

// Turns false only when chooseDisplayPlatform finds neither a display nor a chosen platform.
bool g_hasDisplay = true;

bool platformChosen(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        // Comparing 10 characters covers exactly "-platform=", whatever value follows.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    }
    return false;
}

} // namespace

void chooseDisplayPlatform(int argc, char** argv)
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (display || platformChosen(argc, argv))
        return;
    g_hasDisplay = false;
    // Qt reads this variable while the application object is being built, so setting it later
    // would change nothing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool hasDisplay()
{
    return g_hasDisplay;
}

bool messageBoxesVisible()
{
    // The platform is asked too, since g_hasDisplay stays true when offscreen was chosen through
    // the environment.
    const QString platform = QGuiApplication::platformName();
    return g_hasDisplay && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void showCriticalMessage(const QString& title, const QString& text, HiddenBoxLog logMode)
{
    if (messageBoxesVisible()) {
        QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
        return;
    }
    const QString line = title + QLatin1String(": ") + text;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    if (logMode == HiddenBoxLog::Write)
        log(LogError, line);
}
