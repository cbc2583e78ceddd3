#pragma once

#include "cert_info.h"
#include "profile_info.h"
#include "qz_pkcs11_ext.h"
#include "token_info.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>
#include <type_traits>

// PIN attempts left and allowed; limit 0 means the token kind keeps no
// counters.
struct PinCounters {
    CK_ULONG remaining = 0;
    CK_ULONG limit = 0;
};

// What the maker's library tells of a reader beyond the standard slot info.
struct ReaderProperties {
    QByteArray modelNumber;
    QByteArray serialNumber;
    CK_ULONG totalMemory = 0;
};

// One PKCS#11 session on one slot for the duration of one operation: the
// constructor opens a read/write session and, given a PIN, logs in; the
// destructor closes it. Failures throw DVException with the message the user
// sees. An object is used by one thread only.
//
// The sources are split by subject: token.cpp (session, PINs, label,
// initialisation, attributes, slots), token_profiles.cpp (logon profiles),
// token_list.cpp (token list, reader properties, model detection).
class Token
{
    Q_DECLARE_TR_FUNCTIONS(Token)

public:
    // Selects a token by its position among the slots that hold one. A tag,
    // so that a position can never be taken for a slot id or the reverse.
    struct AtPosition {
        int index;
    };

    explicit Token(CK_SLOT_ID slotId);
    Token(const QString& pin, CK_SLOT_ID slotId, bool isSecurityOfficer = false);
    explicit Token(AtPosition position);
    Token(const QString& pin, AtPosition position, bool isSecurityOfficer = false);

    // Slot ids are CK_SLOT_ID: an int (a position, or TokenInfo::slotId)
    // must be converted on purpose or wrapped in AtPosition.
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    explicit Token(T) = delete;
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    Token(const QString&, T, bool = false) = delete;

    ~Token();
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;

    CK_SLOT_ID slotId() const { return m_slotId; }
    // Position given to the constructor, -1 when made from a slot id.
    int slotIndex() const { return m_slotIndex; }

    // PIN, label and unblocking; each needs the login the library asks for.
    void setPin(const QString& newPin);
    void initPin(const QString& newPin);
    void setLabel(const QString& label);
    void unlockUserPin();
    bool checkPin(const QString& pin) const;
    CK_TOKEN_INFO tokenInfo() const;

    // Object attributes; failures are logged, never thrown.
    QString getAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const;
    CK_ULONG getULongAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const;
    CK_RV setStringAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, const QString& value);
    bool setULongAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, CK_ULONG value);
    bool setAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, const void* value, CK_ULONG length);

    // Logon profiles; all need the user logged in.
    CK_OBJECT_HANDLE createProfile(const QString& userName, const QString& domain, const QString& password,
                                   bool autoPassword);
    CK_OBJECT_HANDLE findProfile(const QString& userName, const QString& domain);
    bool setProfilePassword(CK_OBJECT_HANDLE object, const QString& password);
    void setPasswordType(CK_OBJECT_HANDLE object, bool autoPassword);
    void touchProfile(CK_OBJECT_HANDLE object);
    bool editProfile(const QString& userName, const QString& domain, const QString& ignored,
                     const QString& password, bool autoPassword);
    void setProfilePasswordType(const QString& userName, const QString& domain, bool autoPassword);
    QString readPassword(CK_OBJECT_HANDLE object);
    bool deleteProfile(CK_OBJECT_HANDLE object);
    QList<ProfileInfo> listProfiles();
    QList<ProfileInfo> listAutoPasswordProfiles();
    QString profileUserName(CK_OBJECT_HANDLE object) const;
    void setProfileUserName(CK_OBJECT_HANDLE object, const QString& userName);
    bool isAutoPasswordProfile(CK_OBJECT_HANDLE object) const;

    // Signing identities (token_certificates.cpp); all need the user logged
    // in. A key pair is (public key, private key). The key type and the
    // signature mechanism follow the model of the token this session is
    // open on.
    using KeyPair = QPair<CK_OBJECT_HANDLE, CK_OBJECT_HANDLE>;
    // The first step of a new identity: validUntil is the expiry date the
    // certificate will get, refused (DVException) before anything is made.
    KeyPair generateKeyPair(const QString& id, const QString& label, const QString& validUntil);
    // callerModel is accepted for the callers' sake and not used.
    bool generateCertificate(const KeyPair& keys, const QString& callerModel, const QString& userName,
                             const QString& organizationalUnit, const QString& email, const QString& countryCode,
                             const QString& locality, const QString& id, const QString& organization,
                             const QString& label, const QString& validUntil, const QString& commonName,
                             const QString& issuerName);
    // Destroys the certificate and both keys of the id; throws when the
    // search or any destruction failed.
    void deleteCertificate(const QString& id);
    // Destroys every object matching the template; false (after logging)
    // when the search or any destruction failed.
    bool destroyObjects(CK_ATTRIBUTE_PTR searchTemplate, CK_ULONG count);
    QMap<QString, CertificateInfo> listCertificates();
    // The trimmed model field of this session's token.
    QString model() const;
    // Days of validity from today up to and including validUntil
    // ("dd.MM.yyyy"); throws DVException for a date that does not parse,
    // lies in the past or is beyond what the library accepts.
    static int certificateValidityDays(const QString& validUntil);

    // Slot operations without an object.
    static QVector<CK_SLOT_ID> slotList();
    static CK_SLOT_ID slotIdByIndex(int index);
    static QString tokenLabel(CK_SLOT_ID slotId);
    static bool checkPin(CK_SLOT_ID slotId, const QString& pin, bool isSecurityOfficer = false);
    static PinCounters readPinCounters(CK_SLOT_ID slotId, bool isSecurityOfficer);
    static void initToken(CK_SLOT_ID slotId, const QString& admPin, const QString& userPin, const QString& label,
                          int attemptNumber);
    static void initTokenKt2(CK_SLOT_ID slotId, const QString& userPin, const QString& label);

    // Tokens present and what the reader tells of them.
    static QMap<int, TokenInfo> listTokens();
    static ReaderProperties readerProperties(CK_SLOT_ID slotId);
    static QString detectModel(const QString& modelNumber);

private:
    void open(bool withLogin, std::optional<int> position);
    void openSession();
    void login(const QString& pin, bool isSecurityOfficer);
    void closeSession();
    QList<ProfileInfo> listProfilesMatching(bool autoPasswordOnly);
    void destroyHalfMadeProfile(CK_OBJECT_HANDLE object);
    void storeCertificate(QByteArray der, const QString& id, const QString& label, const QString& subjectName,
                          const QString& issuerName);
    QVector<CK_OBJECT_HANDLE> findCertificateObjects();
    bool readCertificateAttributes(CK_OBJECT_HANDLE object, QByteArray& id, QByteArray& value, QByteArray& label);
    static TokenInfo tokenInfoRecord(int index, CK_SLOT_ID slotId, const CK_TOKEN_INFO& info);

    QString m_pin;
    CK_SESSION_HANDLE m_session = 0;
    int m_slotIndex = -1;
    CK_SLOT_ID m_slotId = 0;
    bool m_isSecurityOfficer = false;
    // Login state is per application, not per session: logging out on
    // destruction is only right when this object logged in.
    bool m_loggedIn = false;
};
