#pragma once

class QzdrovakConfig;

// The update check before the GUI opens. Returns when there is nothing to
// install or the administrator declines.
void checkForUpdates(QzdrovakConfig& config);
