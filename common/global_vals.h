#pragma once

#include "cert_info.h"
#include "profile_info.h"
#include "token_info.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>

#include <memory>

class QTranslator;

using TokenMap = QMap<int, TokenInfo>;
using CertificateMap = QMap<QString, CertificateInfo>;
using ProfileMap = QMap<int, ProfileInfo>;

// Where the PKCS#11 and p11-kit proxy libraries live on a distribution.
struct OsDetection;

// The configurator's session state, one object per process. Every field is
// read and written under the object's one mutex, held for that one access;
// maps are copied in and out whole, and looking up an absent key never adds
// it. Widgets stay out of this library: the shared wait dialog is kept here
// only as a guarded QObject pointer, and the functions that make and show
// it live with the dialog (waitrequestdialog.h).
class GlobalVals : public QObject
{
    Q_OBJECT

public:
    enum OS_Types { UnknownOS = 0, Astra = 1, RedOS = 2, Alt = 3, OSnova = 4, Rosa = 5, Ubuntu = 6 };
    Q_ENUM(OS_Types)

    enum TypeAuthPolicy {
        PasswordAndPinPolicy = 0,
        PinOnlyPolicy = 1,
        PasswordOnlyPolicy = 2,
        POLICY_COUNT = 3,
        NoPolicy = 3,
        POLICY_COUNT_NO_TOKEN = 4
    };
    Q_ENUM(TypeAuthPolicy)

    static constexpr int kDefaultProcessTimeoutMsecs = 300000;

    static GlobalVals* instance();

    QTranslator* translator() const;
    void setTranslator(QTranslator* translator);

    bool isAD() const;
    void setIsAD(bool value);
    bool isNetwork() const;
    void setIsNetwork(bool value);

    TokenMap tokens() const;
    void setTokens(const TokenMap& tokens);
    // A cleared record when there is no token under that index.
    TokenInfo token(int index) const;

    CertificateMap certificates() const;
    void setCertificates(const CertificateMap& certificates);
    bool hasCertificate(const QString& id) const;
    // An empty record when there is no certificate under that id.
    CertificateInfo certificate(const QString& id) const;

    ProfileMap profiles() const;
    void setProfiles(const ProfileMap& profiles);

    CertificateMap boundCertificates() const;
    void setBoundCertificates(const CertificateMap& certificates);

    int processTimeoutMsecs() const;
    void setProcessTimeoutMsecs(int msecs);

    bool daemonRestartNeeded() const;
    void setDaemonRestartNeeded(bool value);

    int currentTokenIndex() const;
    void setCurrentTokenIndex(int index);

    // The shared wait dialog (a WaitRequestDialog); null until first shown
    // and again once it has been deleted.
    QObject* waitDialogObject() const;
    void setWaitDialogObject(QObject* dialog);

    // Session values kept beside the fields.
    int osTypeValue() const;
    QString pkcs11LibraryPath() const;
    QString p11KitProxyPath() const;
    void setOsDetection(const OsDetection& detection);
    bool languageIsEnglish() const;
    void setLanguageIsEnglish(bool english);
    int currentProfileIndex() const;
    void setCurrentProfileIndex(int index);
    QString currentCertificate() const;
    void setCurrentCertificate(const QString& id);

private:
    GlobalVals();

    mutable QMutex m_mutex;
    QTranslator* m_translator = nullptr;
    bool m_isAD = false;
    bool m_isNetwork = false;
    TokenMap m_tokens;
    CertificateMap m_certificates;
    ProfileMap m_profiles;
    CertificateMap m_boundCertificates;
    int m_processTimeoutMsecs = kDefaultProcessTimeoutMsecs;
    bool m_daemonRestartNeeded = false;
    QPointer<QObject> m_waitDialog;
    int m_currentTokenIndex = -1;

    int m_osType = UnknownOS;
    QString m_pkcs11LibraryPath;
    QString m_p11KitProxyPath;
    bool m_languageIsEnglish = false;
    int m_currentProfileIndex = -1;
    QString m_currentCertificate;
};

struct OsDetection {
    GlobalVals::OS_Types type = GlobalVals::UnknownOS;
    QString pkcs11LibraryPath;
    QString p11KitProxyPath;
};

// Decides the distribution from the release files below rootDir (empty for
// the real root). Pure: stores nothing.
OsDetection detectOsIn(const QString& rootDir);
// Detects the distribution of this system and stores it in GlobalVals.
void detectOs();
// The stored OS type, detecting first while it is still UnknownOS.
GlobalVals::OS_Types osType();
// Paths that depend on the stored OS type (no detection).
QString bashPath();
QString opensslPath();

// A two-digit certificate id ("10".."99") not yet used in the certificate
// map; throws DVException when all ninety are taken.
QString newTwoDigitId();

QString policyName(int policy);
int policyFromName(const QString& name);

// Groups whose membership stores a user's policy, by TypeAuthPolicy key.
QMap<int, QString> localPolicyGroups();
QMap<int, QString> networkPolicyGroups();

int currentProfileIndex();
void setCurrentProfileIndex(int index);
QString currentCertificate();
void setCurrentCertificate(const QString& id);

QString krb5ConfPath();
QString sssdConfPath();

// The cache of certificates bound to local users (INI, key = user name,
// value = SHA-1 fingerprint). Each caller gets its own QSettings on the
// shared file: Qt keeps instances in one process coherent, and a separate
// object per thread is what makes concurrent use safe.
QString authLocalCachePath();
std::unique_ptr<QSettings> openAuthLocalCache();

// Puts the one-time backup of a file (".qzdrovakbak", else ".bak") back in
// place of its link-resolved target with one rename, so the file is never
// missing. Returns the target, or an empty string when the rename failed.
QString restoreBackupFile(const QString& path);
// Removes the lines "<prefix> include qz-tf-auth_nopki" from a PAM file,
// rewriting it atomically; returns the link-resolved path.
QString restorePamConfig(const QString& prefix, const QString& path);
