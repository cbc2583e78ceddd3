#pragma once

#include "wizard_driver.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQuickItem;

// The wizard's settings screens and windows on the program's own main.qml
// and objects, under a real X server: a screen is entered the way the main
// window enters it (its gotoNext), a window opened the way its button does
// (showModal), and every step leaves a picture.
class SettingsScreensTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // SetUp with the token library initialised for the wizard's threads and
    // the only token present selected.
    void setUpWithTheOnlyToken();

    static QString language();
    static bool russian();
    static bool waitFor(const std::function<bool()>& condition);

    QString text(const QString& objectName) const;
    QVariant evaluate(const QString& expression) const;
    void setProperty(const QString& objectName, const char* name, const QVariant& value);
    // The screen of main.qml's screens folder pushed as its next step.
    QQuickItem* enterScreen(const QString& file, const QString& name, const QVariantMap& properties = {});
    void picture(const QString& name);
    // Nothing shown now is cut in the window's smallest size or at 1024x768
    // (pictures whole_<name>_<width>).
    void expectNothingCut(const QString& name);
    // The notification shown now: its text, then closed with OK.
    QString takeNotification(bool* success = nullptr);
    QString shown(const char* context, const char* source) const;

    std::unique_ptr<WizardDriver> m_driver;
};

// Reads a file whole; empty when it cannot be opened.
QByteArray fileBytes(const QString& path);
// The command of a desktop launcher: its Exec line without the key.
QString launcherExecLine(const QString& path);
int runShell(const QString& line);
