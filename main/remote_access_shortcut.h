#pragma once

#include "commondata.h"
#include "global_vals.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>

// The remote-access launcher: a desktop entry, made from the template among
// the program's resources, whose Exec line starts qzdrovak with the session
// options, written into a folder of the user who will click it.
class RemoteAccessShortcut
{
    Q_DECLARE_TR_FUNCTIONS(RemoteAccessShortcut)

public:
    // Option name (without dashes) and value, for the Exec line's options.
    using OptionValues = QList<QPair<QString, QString>>;

    // optionValues fill the Exec line's options of those names;
    // smartcardOption stays only when smartcard is set.
    RemoteAccessShortcut(const OptionValues& optionValues, const QString& smartcardOption, bool smartcard);
    // The session launcher: these values under the console mode's session
    // option names, which CommandLine parses back when the launcher runs.
    static RemoteAccessShortcut forSession(const QString& user, const QString& host, const QString& server,
                                           const QString& port, const QString& slotId, bool smartcard);

    // The launcher's text for a target file, or an empty text when the
    // template cannot be read.
    QString render(const QString& targetPath, GlobalVals::OS_Types os) const;
    // Writes the launcher (temporary file beside it, owner and mode set on
    // the open file, renamed into place; nothing followed through a link)
    // and on Ubuntu has the owner's next login mark it trusted. False after
    // logging why.
    bool write(const QString& targetPath) const;

    // One Exec argument as a desktop entry must hold it: quoted and escaped
    // where it has a reserved character, "%" doubled.
    static QString execArgument(const QString& argument);
    // A string value with its backslashes, line breaks and tabs escaped.
    static QString escapeValue(const QString& value);
    // The two .profile lines that mark the launcher trusted and then remove
    // themselves.
    static QString profileLines(const QString& launcherPath, const QString& profilePath);

private:
    QString execLine(const QString& templateLine) const;
    static UserInfo launcherOwner(const QString& directory);
    bool markTrustedAtLogin(const QString& launcherPath, const UserInfo& owner) const;

    OptionValues m_optionValues;
    QString m_smartcardOption;
    bool m_smartcard;
};
