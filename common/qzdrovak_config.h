#pragma once

#include "qz_config.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// The main settings file: one JSON object, encrypted as a whole with
// AES-256-CBC under a key built into both programs and a zero IV.
class QzdrovakConfig : public QzConfig
{
    Q_DECLARE_TR_FUNCTIONS(QzdrovakConfig)

public:
    // Loads the file, creating it first when it is missing. Throws
    // DVException when it cannot be read or is not in the format.
    explicit QzdrovakConfig(const QString& path);

    bool autoUpdate();
    void setAutoUpdate(bool enabled);
    bool firstRun();
    void clearFirstRun();
    QString server();
    void setServer(const QString& server);

    // Writes the whole file in one step (0600); false with a log line when
    // it cannot, the old file then untouched.
    bool save() override;

    static QByteArray encrypt(const QByteArray& plain);
    // Empty with *ok false when the input is not a whole number of blocks or
    // its pad count is not 1..16.
    static QByteArray decrypt(const QByteArray& cipher, bool* ok = nullptr);
};
