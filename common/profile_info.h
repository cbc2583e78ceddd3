#pragma once

#include <QMetaType>
#include <QString>

// One logon profile as a token listing found it.
struct ProfileInfo {
    int id = 0;
    QString userName;
    QString host;
    bool autoPass = false;
    // A TypeAuthPolicy value; the listing sets PasswordOnlyPolicy and the
    // list controllers replace it with the user's real policy.
    int policy = 2;
};

Q_DECLARE_METATYPE(ProfileInfo)
