#pragma once

#include "eject_token_actions.h"
#include "process_runner.h"
#include "qz_config.h"

#include <QString>

// The logon daemon's settings file (plain JSON), which also gives the
// configurator its time-out for external commands. The getters repair an
// absent or invalid value by writing the default back at once.
class QzdrovakDaemonConfig : public QzConfig
{
public:
    static constexpr int kDefaultProcessTimeoutMsecs = 300000;

    // Loads the file if it can; never throws.
    explicit QzdrovakDaemonConfig(const QString& path);

    int actionOnTokenDisabled();
    int actionOnTokenDisabledRemote();
    int maxProcWaitForFinishedMsecs();

    void setActionOnTokenDisabled(int action);
    void setActionOnTokenDisabledRemote(int action);
    void setMaxProcWaitForFinishedMsecs(int msecs);

    CommandResult restartDaemon();

    // Writes the whole file in one step, keeping its mode and owner (the
    // daemon reads it). Refuses to replace a file whose content could not
    // be read, so nothing in it is lost.
    bool save() override;

private:
    int readAction(const QString& key, int defaultValue, int minValue, int maxValue);
    void storeAction(const QString& key, int action, const char* changedMessage);
    void repair(const QString& key, const QJsonValue& value);

    bool m_contentUnreadable = false;
};
