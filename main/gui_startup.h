#pragma once

class QApplication;
class QzdrovakConfig;
class QzdrovakDaemonConfig;

// Initialises the token library, builds and publishes the wizard's objects,
// loads the wizard and runs the event loop; on the way out saves changed
// token-removal actions, restarts the logon daemon when needed and finalises
// the token library. Returns the exit status.
int runGui(QApplication& app, QzdrovakConfig& config, QzdrovakDaemonConfig daemonConfig);
