#pragma once

#include "global_vals.h"
#include "process_runner.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>

// Tools for network logon: missing packages and their installation in a
// terminal, the machine's domain type, and thin runners of the NSS,
// Kerberos and FreeIPA command-line tools. Nothing here throws or keeps
// state; tool failures come back as codes and output for the caller.

// What detectDomainType() and parseRealmList() answer.
enum DomainType { NoDomain = 0, ActiveDirectoryDomain = 1, FreeIpaDomain = 2 };

// Codes these runners give beside a tool's own exit code. -1 belongs to
// runKinit alone and means that the user's password must be changed; a tool
// that could not start gives NotStarted instead, so a missing kinit is never
// taken for an expired password. A timed-out tool gives
// CommandResult::TimedOut, a crashed one CommandResult::Crashed.
namespace NetToolCode {
constexpr int PasswordExpired = -1;
constexpr int NotStarted = -4;
constexpr int Refused = -5;
} // namespace NetToolCode

// installPackages() results.
enum PackageInstallResult {
    PackagesInstalled = 0,
    PackageInstallerFailed = 1,
    NoPackageInstallResult = 2,
    PackageInstallResultUnreadable = 3
};

// Bounds of one download. A root certificate, even a chain of them, is a few
// kilobytes, and a FreeIPA server answers in well under a second: anything
// beyond these bounds is a broken or hostile server, and the administrator
// waits behind it.
namespace DownloadBounds {
constexpr qint64 kMaxBytes = 1024 * 1024;
// Redirects followed, within the server asked, before the download fails.
constexpr int kMaxRedirects = 3;
constexpr int kDeadlineMsecs = 30000;
} // namespace DownloadBounds

struct DownloadLimits {
    qint64 maxBytes = DownloadBounds::kMaxBytes;
    int maxRedirects = DownloadBounds::kMaxRedirects;
    // For the whole download, redirects included.
    int deadlineMsecs = DownloadBounds::kDeadlineMsecs;
    // Set from another thread to stop the download; may be null.
    const std::atomic_bool* cancelled = nullptr;
};

struct DownloadResult {
    // 0; an errno value (ETIMEDOUT past the deadline, ECANCELED, EFBIG over
    // the size cap, ELOOP for too many redirects, EXDEV for a redirect to
    // another server, EPROTO for an HTTP error status); or a file error code.
    int code = 0;
    QString message;        // empty on success
    qint64 received = 0;    // body bytes taken from the server, every hop
    int requests = 0;       // requests sent, redirects included
};

// The packages each OS type needs, in the order they are checked.
QStringList freeRdpPackages(GlobalVals::OS_Types os);
QStringList networkPackages(GlobalVals::OS_Types os, bool activeDirectory);

// The packages that are not installed, each followed by "\n"; empty when
// nothing is missing or the OS type has no list. The network list depends
// on the Active Directory flag of GlobalVals.
QString missingFreeRdpPackages();
QString missingNetworkPackages();

// Installs the packages of a missing-package list in a terminal window the
// user can watch, and waits up to the command time-out for the installer's
// exit status. Only package names ([a-z0-9][a-z0-9+.-]*) separated by blanks
// or line feeds are accepted; anything else is refused with
// PackageInstallerFailed before a terminal starts. Returns a
// PackageInstallResult.
int installPackages(const QString& packages);

// The domain type of "realm list" output: the first realm that uses sssd
// with an Active Directory or IPA server decides.
int parseRealmList(const QString& text);
// "/usr/sbin/realm", else the realm found on PATH, else empty.
QString findRealmTool();
// From "realm list", else from the FreeIPA client configuration; a
// DomainType.
int detectDomainType();

// Fully qualified or short DNS host name: letters, digits and inner
// hyphens in dot-separated labels, no trailing dot.
bool isHostName(const QString& name);

// modutil on the NSS database /etc/pki/nssdb with the arguments given.
CommandResult runModutil(const QStringList& arguments);
CommandResult runCertutil(const QStringList& arguments);
// "kdestroy -A", then kinit for the user with the password on its standard
// input. NetToolCode::PasswordExpired when kinit asks for a new password;
// NetToolCode::Refused for a user name that kinit would read as an option.
CommandResult runKinit(const QString& userName, const QString& password);
CommandResult runKdestroy();
CommandResult runIpaCertupdate();

// Downloads an http or https URL into the file, within the limits: the body
// is capped whatever its framing, redirects are followed only within the
// host, port and scheme asked, and the whole download ends at the deadline
// or when cancelled. The file is written only after a complete answer.
// Blocks the calling thread: run it off the GUI thread.
DownloadResult downloadToFile(const QUrl& url, const QString& filePath, const DownloadLimits& limits = {});
