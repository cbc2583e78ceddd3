#pragma once

#include "version_number.h"

#include <QString>

class QProcess;
class QzdrovakConfig;

// How long the update client has to end after SIGTERM: it ends its install
// script's process group (which may take a few seconds of its own) and
// removes its download folder. A termination signal to the configurator
// gives it the same (see CleanUpGrace).
constexpr int kUpdateClientEndGraceMsecs = 15000;

// The update check before the GUI opens: asks the update client for the
// latest version the server holds for this system, and when it is newer than
// ours and the administrator agrees, has the client install it and starts the
// new configurator in place of this one. Returns when there is nothing to do,
// the check failed or the administrator declines; ends the process after an
// installation that got as far as an exit status.
void checkForUpdates(QzdrovakConfig& config);

QString versionToString(const VersionNumber& version);

// Ends an update client that is still running, in a way that lets it clean
// up after itself: SIGTERM, up to graceMsecs for it to end, then SIGKILL.
// Killing it outright would leave its install script running as root and
// its download folder behind.
void endUpdateClient(QProcess& client, int graceMsecs = kUpdateClientEndGraceMsecs);

// The latest version in the update client's output: the last "N.N.N.N" in
// it, since the client's log lines (which may hold addresses) come before its
// result line. Invalid when the output holds none.
VersionNumber lastVersionIn(const QString& output);

// Whether latest is worth offering over current: greater, compared part by
// part from the first.
bool updateOffered(const VersionNumber& latest, const VersionNumber& current);
