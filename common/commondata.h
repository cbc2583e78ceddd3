#pragma once

#include "global_vals.h"
#include "process_runner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

// One account. A lookup that finds nothing gives empty strings; callers test
// name for emptiness.
struct UserInfo {
    int uid = 0;
    QString name;
    QString fullName;
    int gid = 0;
    QString home;
};

// The range of ordinary user ids that /etc/login.defs sets.
struct UidRange {
    int min = 1000;
    int max = 60000;
};

bool isRoot();
QString localHostName();
QString systemLocaleName();

// Makes the application's one translator, loads the language of the system
// locale ("ru_RU" Russian, anything else English) and installs it. Runs
// once at start-up, before any window; switchLanguage() relies on it.
void installTranslator();
// Loads the other language into the application's translator and installs
// it again, so every window gets a language-change event.
void switchLanguage();

// Maximum password age in days from the shadow entry, -1 when there is none.
long passwordExpiry(const QString& userName);
UserInfo fileOwner(const QString& path);
QString desktopDir(const QString& home);

QByteArray derToPem(const QByteArray& der);
void logDerToPemError(const QString& detail);
// The PEM blocks of a text, each from its begin marker through the end
// marker of the same label, plus a line end: certificates and every other
// kind alike, so that a caller checking for certificates sees a key or a
// request too. Empty when a block has no end.
QList<QByteArray> splitPemChain(const QByteArray& pem);

bool osIsNotRedOsOrAlt();

// Names of all groups of the account (its name with its gid as the base).
QStringList listUserGroups(const UserInfo& user);
// The same by user name; an unknown user gives an empty list.
QStringList userGroupsByName(const QString& userName);
QStringList listUserGroupsByName(const QString& userName);
QStringList userUid(const QString& userName);

QString getDomainName();
// The machine's host name upper-cased and without its domain: the host of a
// local logon profile, as the logon compares it.
QString localHostNameWithoutDomain();
// Runs "gpasswd -d" for the user and each group, in order. Names that would
// be read as options are refused.
void removeUserFromGroup(const QString& userName, const QStringList& groups);
CommandResult runSystemctl(const QStringList& arguments);
CommandResult runOpenssl(const QStringList& arguments);
bool isPackageInstalled(const QString& packageName);

// Accounts of real users on this system, in database order (see the rules in
// filterLocalUsers).
QList<UserInfo> localUsers();
// The account-selection rules of localUsers() on an already read account
// list: the OS type decides the lowest uid, the range the highest.
QList<UserInfo> filterLocalUsers(const QList<UserInfo>& accounts, GlobalVals::OS_Types os, const UidRange& range);
// UID_MIN and UID_MAX of a login.defs text (defaults where unset).
UidRange parseLoginDefs(const QString& text);

bool isInLocalPinGroup(const QString& userName);
// The administrator behind pkexec (PKEXEC_UID) or sudo (SUDO_USER); an
// empty record when there is none.
UserInfo invokingUser();
// Opens a URL in the invoking user's browser; never as root. Throws
// DVException when there is no invoking user or the opener fails.
void openExternalLink(const QString& url);

// True when a name would be read as an option by a system tool.
bool looksLikeOption(const QString& name);
