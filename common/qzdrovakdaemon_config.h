#pragma once

#include "eject_token_actions.h"
#include "process_runner.h"
#include "qz_config.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

// The logon daemon's settings file (plain JSON), which also gives the
// configurator its time-out for external commands. The getters repair an
// absent or invalid value by writing the default back at once.
class QzdrovakDaemonConfig : public QzConfig
{
    Q_DECLARE_TR_FUNCTIONS(QzdrovakDaemonConfig)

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
    // daemon reads it). A failure is logged and answered with false.
    bool save() override;

private:
    int readAction(const QString& key, int defaultValue, int minValue, int maxValue);
    void storeAction(const QString& key, int action, const char* changedMessage);
    void repair(const QString& key, const QJsonValue& value);
};

// The wizard's exit steps for the logon daemon: saves the settings when
// either token-removal action differs from its value before the wizard ran
// (the local one is compared first), then calls restart when the daemon
// needs a restart. A save that fails is logged, and neither the change nor a
// restart follows: the daemon would only read the old file again. Returns
// false for a failed save.
bool finishDaemonSettings(QzdrovakDaemonConfig& config, int localBefore, int remoteBefore,
                          const std::function<void()>& restart);
