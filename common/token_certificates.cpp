// Signing identities on the token: a key pair generated inside it, a request
// and a certificate signed on it with the pair's own private key, and the
// certificate object written next to the keys. The three objects share one
// CKA_ID; the PAM modules find the certificate and its keys by it.

#include "token.h"

#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "pkcs11_errors.h"
#include "token_models.h"
#include "token_support.h"

#include <QDate>

#include <openssl/bn.h>

#include <memory>
#include <vector>

using namespace TokenSupport;

namespace {

// DER object identifiers of the GOST parameter sets.
const QByteArray GostR3410ParamSet = QByteArray::fromHex("06072A850302022301");   // 1.2.643.2.2.35.1
const QByteArray Gost2012HashParams = QByteArray::fromHex("06082A85030701010202"); // 1.2.643.7.1.1.2.2
const QByteArray Gost94HashParams = QByteArray::fromHex("06072A850302021E01");    // 1.2.643.2.2.30.1
const QByteArray RsaPublicExponent = QByteArray::fromHex("010001");
constexpr CK_ULONG RsaModulusBits = 2048;

// genCertEx takes 1..36500 days.
constexpr qint64 MaxValidityDays = 36500;

// Selects what generateKeyPair() adds to its templates: nothing, the modulus size and exponent for
// RSA, or the parameter sets for GOST.
enum class KeyAttributes { None, Rsa, Gost };

// What a token kind needs for its key pair and signatures.
struct TokenKind {
    CK_MECHANISM_TYPE keyGeneration = CKM_RSA_PKCS_KEY_PAIR_GEN;
    KeyAttributes attributes = KeyAttributes::None;
    QByteArray hashParams;
    CK_MECHANISM_TYPE signature = CKM_SHA256_RSA_PKCS;
};

// generateKeyPair() and generateCertificate() both take their mechanisms from here, which keeps
// the signature in step with the key. A new model needs all four values to agree. A model not
// listed gets the defaults: RSA generation, SHA-256 with RSA for signing, and no extra key
// attributes.
TokenKind tokenKindOf(const QString& model)
{
    if (model == QLatin1String(TokenModels::Gost2))
        return {CKM_GOSTR3410_KEY_PAIR_GEN, KeyAttributes::Gost, Gost2012HashParams,
                CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256};
    if (model == QLatin1String(TokenModels::StellonGost))
        return {CKM_GOSTR3410_KEY_PAIR_GEN, KeyAttributes::Gost, Gost94HashParams, CKM_GOSTR3410_WITH_GOSTR3411};
    if (model == QLatin1String(TokenModels::Lumen))
        return {CKM_RSA_PKCS_KEY_PAIR_GEN, KeyAttributes::Rsa, {}, CKM_SHA256_RSA_PKCS};
    if (model == QLatin1String(TokenModels::Pro))
        return {CKM_RSA_PKCS_KEY_PAIR_GEN, KeyAttributes::Rsa, {}, CKM_SHA1_RSA_PKCS};
    return {};
}

// Values that attribute templates point at; they must outlive the call.
struct TemplateValues {
    CK_OBJECT_CLASS privateClass = CKO_PRIVATE_KEY;
    CK_OBJECT_CLASS publicClass = CKO_PUBLIC_KEY;
    CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE certificateType = CKC_X_509;
    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    CK_ULONG modulusBits = RsaModulusBits;
    QByteArray exponent = RsaPublicExponent;
    QByteArray gostParams = GostR3410ParamSet;
    QByteArray hashParams;
};

CK_ATTRIBUTE attribute(CK_ATTRIBUTE_TYPE type, void* value, CK_ULONG length)
{
    return {type, value, length};
}

// The attribute borrows the array's buffer, so the array must outlive the library call and must
// not be resized or reassigned in between. Using one array in two templates is fine: after the
// first data() call the buffer is its own and does not move.
CK_ATTRIBUTE bytesAttribute(CK_ATTRIBUTE_TYPE type, QByteArray& bytes)
{
    return {type, bytes.data(), static_cast<CK_ULONG>(bytes.size())};
}

// The length comes from the type, so the variable must have exactly the type PKCS#11 gives the
// attribute: a CK_BBOOL is one byte, and a CK_ULONG in its place would send a wrong length. Taking
// a non-const reference keeps temporaries out, whose address would be dead by the time of the
// call.
template <typename T>
CK_ATTRIBUTE valueAttribute(CK_ATTRIBUTE_TYPE type, T& value)
{
    return {type, &value, sizeof value};
}

// Text of an attribute's bytes: UTF-8 up to the first NUL.
QString textUpToNul(const QByteArray& bytes)
{
    // The cut is made here, so the result does not depend on how fromUtf8 treats an embedded NUL:
    // the bytes "ab", NUL, "cd" give "ab".
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

// A buffer that the maker's library allocated; released exactly once,
// through take() (which reports the release) or, on an early exit, here.
class LibraryBuffer
{
public:
    LibraryBuffer() = default;
    ~LibraryBuffer()
    {
        if (data != nullptr)
            freeBuffer(data);
    }
    // A copy would hold the same pointer, and the buffer would be released twice.
    LibraryBuffer(const LibraryBuffer&) = delete;
    LibraryBuffer& operator=(const LibraryBuffer&) = delete;

    // Copies the bytes out and releases the buffer.
    CK_RV take(QByteArray& out)
    {
        out = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(length));
        const CK_RV rv = freeBuffer(data);
        // Cleared even when the release failed, so the destructor does not try the same pointer
        // again. The bytes have been copied out by then and do not depend on the library's memory.
        data = nullptr;
        return rv;
    }

    CK_BYTE_PTR data = nullptr;
    CK_ULONG length = 0;
};

// Name/value pairs as the maker's calls take them: NUL-terminated UTF-8
// strings, name then value. The pointers stay valid while the object lives.
class NamePairs
{
public:
    void add(const char* name, const QString& value)
    {
        m_texts.emplace_back(name);
        m_texts.emplace_back(value.toUtf8());
    }
    const char* const* data()
    {
        // Rebuilt on each call, so pairs added since the last one are included. An array obtained
        // earlier must not be used after another call to data() or add().
        m_pointers.clear();
        for (const QByteArray& text : m_texts)
            m_pointers.push_back(text.constData());
        return m_pointers.data();
    }
    // Counts strings, not pairs: the six pairs from namePairs() give 12, and the subject with its
    // e-mail address gives 14.
    CK_ULONG count() const { return static_cast<CK_ULONG>(m_texts.size()); }

private:
    std::vector<QByteArray> m_texts;
    std::vector<const char*> m_pointers;
};

// A positive serial number of 127 random bits from the cryptographic
// generator, in decimal: unique with overwhelming probability, and not
// guessable from the time it was made.
QString randomSerialNumber()
{
    const std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_new(), BN_free);
    // BN_RAND_TOP_ONE sets the highest of the 127 bits, so the number lies between 2^126 and 2^127
    // - 1 and cannot be zero. It fits in 16 bytes with the sign bit clear, within the 20 that
    // X.509 allows for a serial number.
    if (!number || BN_rand(number.get(), 127, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) != 1)
        throw DVException(QCoreApplication::translate("Token", "Не удалось получить случайный серийный номер сертификата"));
    // The text belongs to OpenSSL's allocator and must go back through OPENSSL_free. That is a
    // macro, so a lambda stands in for it as the deleter.
    const std::unique_ptr<char, void (*)(char*)> text(BN_bn2dec(number.get()), [](char* p) { OPENSSL_free(p); });
    if (!text)
        throw DVException(QCoreApplication::translate("Token", "Не удалось получить случайный серийный номер сертификата"));
    return QString::fromLatin1(text.get());
}

// Copies a library buffer out and releases it; a failed release is an
// error like any other failed call.
QByteArray takeLibraryBuffer(LibraryBuffer& buffer)
{
    QByteArray bytes;
    const CK_RV freed = buffer.take(bytes);
    if (freed != CKR_OK)
        throw DVException(pkcs11ErrorMessage(
            QCoreApplication::translate("Token", "Не удалось освободить память. Код возврата: %1 (%2)"), freed));
    return bytes;
}

// The pairs that subject and issuer share, in the order the library gets
// them. State and locality carry the same value.
NamePairs namePairs(const QString& commonName, const QString& countryCode, const QString& locality,
                    const QString& organization, const QString& organizationalUnit)
{
    // Each call builds a separate list, so the e-mail address added to the subject does not reach
    // the issuer.
    NamePairs pairs;
    pairs.add("CN", commonName);
    pairs.add("C", countryCode);
    pairs.add("ST", locality);
    pairs.add("L", locality);
    pairs.add("O", organization);
    pairs.add("OU", organizationalUnit);
    return pairs;
}

// For checks made before any library call: there is no error code to show, but the text still has
// places for a code and its description, so CKR_OK fills them.
QString codeZeroMessage(const QString& text)
{
    return pkcs11ErrorMessage(text, CKR_OK);
}

void markDaemonRestartNeeded()
{
    GlobalVals::instance()->setDaemonRestartNeeded(true);
}

} // namespace

QString Token::model() const
{
    // The token is asked on each call, and a failure throws. The temporary record lives until the
    // end of the statement, long enough for its field to be read.
    return fixedFieldText(tokenInfo().model);
}

int Token::certificateValidityDays(const QString& validUntil)
{
    const QDate until = QDate::fromString(validUntil, QStringLiteral("dd.MM.yyyy"));
    // The last day counts as a day of validity, hence the one added: today gives 1, tomorrow 2,
    // and yesterday 0, which is refused. A text that is not a date is given 0 as well and fails
    // the same test. The upper limit also makes the narrowing to int below lossless.
    const qint64 days = until.isValid() ? QDate::currentDate().daysTo(until) + 1 : 0;
    if (days < 1 || days > MaxValidityDays)
        throw DVException(tr("Некорректная дата окончания срока действия сертификата: %1").arg(validUntil));
    return static_cast<int>(days);
}

Token::KeyPair Token::generateKeyPair(const QString& id, const QString& label, const QString& validUntil)
{
    // A key pair made for a certificate that can never be issued would stay
    // on the token, so the date is checked before anything is made.
    certificateValidityDays(validUntil);

    // The kind of the token this session is open on, whatever token the
    // configurator has selected elsewhere.
    const TokenKind kind = tokenKindOf(model());

    // The templates below hold pointers into this object and into the two byte arrays, so all of
    // them are declared first and stay unchanged until C_GenerateKeyPair returns.
    TemplateValues values;
    values.hashParams = kind.hashParams;
    QByteArray idBytes = id.toUtf8();
    QByteArray labelBytes = label.toUtf8();

    // CKA_TOKEN makes the key permanent; without it the key would vanish with the session.
    // CKA_PRIVATE hides it until the user logs in, and CKA_SENSITIVE keeps its value from being
    // read out in plain form.
    std::vector<CK_ATTRIBUTE> privateTemplate = {
        valueAttribute(CKA_CLASS, values.privateClass),
        valueAttribute(CKA_TOKEN, values.yes),
        bytesAttribute(CKA_ID, idBytes),
        bytesAttribute(CKA_LABEL, labelBytes),
        valueAttribute(CKA_PRIVATE, values.yes),
        valueAttribute(CKA_SIGN, values.yes),
        valueAttribute(CKA_SENSITIVE, values.yes),
    };
    // Carries the same id and label as the private key, which is how the two are found together
    // later. With CKA_PRIVATE off, this half can be seen without a login.
    std::vector<CK_ATTRIBUTE> publicTemplate = {
        valueAttribute(CKA_CLASS, values.publicClass),
        valueAttribute(CKA_TOKEN, values.yes),
        bytesAttribute(CKA_ID, idBytes),
        bytesAttribute(CKA_LABEL, labelBytes),
        valueAttribute(CKA_PRIVATE, values.no),
        valueAttribute(CKA_VERIFY, values.yes),
    };
    // The key parameter set goes to both halves, the hash parameter set to the public one only.
    // For RSA, size and exponent belong to the public template alone, as the private key takes
    // them from the generation.
    if (kind.attributes == KeyAttributes::Gost) {
        privateTemplate.push_back(bytesAttribute(CKA_GOSTR3410_PARAMS, values.gostParams));
        publicTemplate.push_back(bytesAttribute(CKA_GOSTR3410_PARAMS, values.gostParams));
        publicTemplate.push_back(bytesAttribute(CKA_GOSTR3411_PARAMS, values.hashParams));
    } else if (kind.attributes == KeyAttributes::Rsa) {
        publicTemplate.push_back(valueAttribute(CKA_MODULUS_BITS, values.modulusBits));
        publicTemplate.push_back(bytesAttribute(CKA_PUBLIC_EXPONENT, values.exponent));
    }

    CK_MECHANISM mechanism = {kind.keyGeneration, nullptr, 0};
    KeyPair keys(0, 0);
    // The public template and the public handle come before the private ones, and KeyPair keeps
    // that order: first is public, second is private. Both handles have the same type, so the
    // compiler will not notice a swap.
    const CK_RV rv = C_GenerateKeyPair(m_session, &mechanism, publicTemplate.data(),
                                       static_cast<CK_ULONG>(publicTemplate.size()), privateTemplate.data(),
                                       static_cast<CK_ULONG>(privateTemplate.size()), &keys.first, &keys.second);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Не удалось сгенерировать ключевую пару. Код возврата: %1 (%2)"), rv));
    log(LogInfo, tr("Создание пары ключей сертификата [Успех]"));
    return keys;
}

bool Token::generateCertificate(const KeyPair& keys, const QString& callerModel, const QString& userName,
                                const QString& organizationalUnit, const QString& email,
                                const QString& countryCode, const QString& locality, const QString& id,
                                const QString& organization, const QString& label, const QString& validUntil,
                                const QString& commonName, const QString& issuerName)
{
    // The signature must match the key that generateKeyPair made on this
    // token, so the token's own model decides, not the caller's.
    Q_UNUSED(callerModel)
    CK_MECHANISM mechanism = {tokenKindOf(model()).signature, nullptr, 0};

    if (userName.isEmpty())
        throw DVException(codeZeroMessage(tr("Имя пользователя не может быть пустым. Код возврата: %1 (%2)")));
    if (countryCode.size() == 1)
        throw DVException(codeZeroMessage(
            tr("Код страны - двухзначный символ в соответствии ISO 3166. Код возврата: %1 (%2)")));
    // The number of days is needed here, and the date is checked anew: this is a separate call
    // that may bring another date or come after midnight.
    const int days = certificateValidityDays(validUntil);

    NamePairs subject = namePairs(commonName, countryCode, locality, organization, organizationalUnit);
    subject.add("emailAddress", email);

    QByteArray request;
    {
        // Limited to this block, so the library's memory is released before the next step. If the
        // call fails after allocating, the destructor frees the buffer; if it succeeds,
        // takeLibraryBuffer() does so and reports a failed release.
        LibraryBuffer buffer;
        const CK_RV rv = createCSREx(m_session, keys.first, subject.data(), subject.count(), &buffer.data,
                                     &buffer.length, keys.second, nullptr, 0, nullptr, 0, &mechanism);
        if (rv != CKR_OK)
            throw DVException(pkcs11ErrorMessage(
                tr("Не удалось создать запрос на выпуск сертификата. Код возврата: %1 (%2)"), rv));
        request = takeLibraryBuffer(buffer);
    }

    // Kept in a named variable because genCertEx is given a pointer to its characters. QByteArray
    // ends them with the NUL that a C string needs.
    const QByteArray serial = randomSerialNumber().toLatin1();
    NamePairs issuer = namePairs(issuerName, countryCode, locality, organization, organizationalUnit);
    log(LogInfo, tr("Создание запроса для генерации сертификата [Успех]"));

    QByteArray certificate;
    {
        LibraryBuffer buffer;
        // The private key comes before the public one here, the reverse of createCSREx above. The
        // same mechanism signs both request and certificate, and since the pair's own key signs,
        // the issuer is only a name.
        const CK_RV rv = genCertEx(m_session, reinterpret_cast<const CK_BYTE*>(request.constData()),
                                   static_cast<CK_ULONG>(request.size()), keys.second, keys.first,
                                   serial.constData(), issuer.data(), issuer.count(), static_cast<CK_ULONG>(days),
                                   &buffer.data, &buffer.length, &mechanism);
        if (rv != CKR_OK)
            throw DVException(pkcs11ErrorMessage(tr("Не удалось сгенерировать сертификат. Код возврата: %1 (%2)"), rv));
        log(LogInfo, tr("Генерация сертификата [Успех]"));
        certificate = takeLibraryBuffer(buffer);
    }

    // The id must be the one given to generateKeyPair(); it is not compared with the keys. With
    // another id, deleteCertificate() would not find the three objects together. The restart flag
    // follows only once the certificate has been written, as a failure throws first.
    storeCertificate(certificate, id, label, commonName, issuerName);
    markDaemonRestartNeeded();
    log(LogInfo, tr("Создан новый сертификат. Потребуется перезапуск демона."));
    log(LogInfo, tr("Сохранение сертификата на электронный ключ Orvane [Успех]"));
    // Failures are thrown, so false is never returned.
    return true;
}

void Token::storeCertificate(QByteArray der, const QString& id, const QString& label, const QString& subjectName,
                             const QString& issuerName)
{
    TemplateValues values;
    // Named arrays, not temporaries, because the template keeps only their addresses until
    // C_CreateObject returns. The certificate itself is a by-value parameter for a similar reason:
    // bytesAttribute() needs an array it may modify.
    QByteArray labelBytes = label.toUtf8();
    QByteArray subjectBytes = subjectName.toUtf8();
    QByteArray idBytes = id.toUtf8();
    QByteArray issuerBytes = issuerName.toUtf8();
    CK_ATTRIBUTE certificateTemplate[] = {
        valueAttribute(CKA_CLASS, values.certificateClass),
        valueAttribute(CKA_TOKEN, values.yes),
        valueAttribute(CKA_CERTIFICATE_TYPE, values.certificateType),
        bytesAttribute(CKA_LABEL, labelBytes),
        bytesAttribute(CKA_VALUE, der),
        bytesAttribute(CKA_SUBJECT, subjectBytes),
        bytesAttribute(CKA_ID, idBytes),
        bytesAttribute(CKA_ISSUER, issuerBytes),
    };
    CK_OBJECT_HANDLE object = 0;
    const CK_RV rv = C_CreateObject(m_session, certificateTemplate, std::size(certificateTemplate), &object);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(
            tr("Не удалось записать сертификат на электронный ключ Orvane. Код возврата: %1 (%2)"), rv));
}

void Token::deleteCertificate(const QString& id)
{
    CK_BBOOL onToken = CK_TRUE;
    QByteArray idBytes = id.toUtf8();
    // No object class is given, so the search matches the certificate and both keys in one pass,
    // along with anything else stored on the token under this id.
    CK_ATTRIBUTE searchTemplate[] = {valueAttribute(CKA_TOKEN, onToken), bytesAttribute(CKA_ID, idBytes)};
    const bool removed = destroyObjects(searchTemplate, std::size(searchTemplate));
    // Even a partial removal may have changed what the daemon reads.
    markDaemonRestartNeeded();
    if (!removed)
        throw DVException(tr("Не удалось удалить сертификат с электронного ключа Orvane"));
    log(LogInfo, tr("Удален сертификат. Потребуется перезапуск демона."));
}

bool Token::destroyObjects(CK_ATTRIBUTE_PTR searchTemplate, CK_ULONG count)
{
    // A session can have only one search active, so each path that gets past this call must reach
    // C_FindObjectsFinal, or the next search on the session would be refused.
    CK_RV rv = C_FindObjectsInit(m_session, searchTemplate, count);
    if (rv != CKR_OK) {
        log(LogError, pkcs11ErrorMessage(
                          tr("Ошибка в процессе инициализации поиска объектов для удаления. Код возврата: %1 (%2)"), rv));
        return false;
    }
    // The matches are collected before any is destroyed: changing the set
    // of objects under an active search is left undefined by the standard.
    // After a failed search nothing is destroyed, so an identity is never
    // left half removed because the search stopped early.
    bool searched = true;
    QVector<CK_OBJECT_HANDLE> matches;
    for (;;) {
        CK_OBJECT_HANDLE object = 0;
        CK_ULONG found = 0;
        // Asks for one handle at a time; success with a count of zero marks the end of the
        // matches.
        rv = C_FindObjects(m_session, &object, 1, &found);
        if (rv != CKR_OK) {
            log(LogError, pkcs11ErrorMessage(tr("Ошибка в процессе поиска объектов для удаления. Код возврата: %1 (%2)"), rv));
            searched = false;
            break;
        }
        if (found == 0)
            break;
        matches.append(object);
    }
    // Runs after a failed search step too, to free the session for the next search. A failure here
    // also counts as a failed search, so nothing is destroyed.
    rv = C_FindObjectsFinal(m_session);
    if (rv != CKR_OK) {
        log(LogError, pkcs11ErrorMessage(
                          tr("Ошибка в процессе завершения поиска объектов для удаления. Код возврата: %1 (%2)"), rv));
        searched = false;
    }
    if (!searched)
        return false;
    bool complete = true;
    // An object that cannot be destroyed does not stop the rest: if the second of three fails, the
    // third is still tried and the result is false. With no matches the loop does nothing and the
    // result is true.
    for (const CK_OBJECT_HANDLE object : matches) {
        rv = C_DestroyObject(m_session, object);
        if (rv != CKR_OK) {
            log(LogError, pkcs11ErrorMessage(tr("Ошибка в процессе удаления. Код возврата: %1 (%2)"), rv));
            complete = false;
        }
    }
    return complete;
}

QVector<CK_OBJECT_HANDLE> Token::findCertificateObjects()
{
    CK_OBJECT_CLASS objectClass = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE certificateType = CKC_X_509;
    CK_BBOOL onToken = CK_TRUE;
    // Only X.509 certificates stored on the token match; keys that share their id are left out by
    // the class.
    CK_ATTRIBUTE searchTemplate[] = {
        valueAttribute(CKA_CLASS, objectClass),
        valueAttribute(CKA_CERTIFICATE_TYPE, certificateType),
        valueAttribute(CKA_TOKEN, onToken),
    };
    CK_RV rv = C_FindObjectsInit(m_session, searchTemplate, std::size(searchTemplate));
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(
            tr("Ошибка в процессе инициализации поиска сертификатов. Код возврата: %1 (%2)"), rv));
    QVector<CK_OBJECT_HANDLE> handles;
    for (;;) {
        CK_OBJECT_HANDLE object = 0;
        CK_ULONG found = 0;
        rv = C_FindObjects(m_session, &object, 1, &found);
        if (rv != CKR_OK) {
            // Ends the search before throwing, since the session lives on and could not start
            // another one otherwise. Its result is dropped, so the message shows the error that
            // stopped the search.
            C_FindObjectsFinal(m_session);
            throw DVException(pkcs11ErrorMessage(tr("Ошибка в процессе поиска сертификатов. Код возврата: %1 (%2)"), rv));
        }
        if (found == 0)
            break;
        handles.append(object);
    }
    rv = C_FindObjectsFinal(m_session);
    if (rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(
            tr("Ошибка в процессе завершения поиска сертификатов. Код возврата: %1 (%2)"), rv));
    return handles;
}

bool Token::readCertificateAttributes(CK_OBJECT_HANDLE object, QByteArray& id, QByteArray& value, QByteArray& label)
{
    // All three attributes are read together, in two calls: null pointers first to learn the
    // lengths, then buffers of those sizes. The order here is tied to the indexes 0, 1 and 2 below
    // and must change with them.
    CK_ATTRIBUTE attributes[] = {
        attribute(CKA_ID, nullptr, 0),
        attribute(CKA_VALUE, nullptr, 0),
        attribute(CKA_LABEL, nullptr, 0),
    };
    CK_RV rv = C_GetAttributeValue(m_session, object, attributes, std::size(attributes));
    if (rv == CKR_OK) {
        id.resize(static_cast<int>(attributes[0].ulValueLen));
        value.resize(static_cast<int>(attributes[1].ulValueLen));
        label.resize(static_cast<int>(attributes[2].ulValueLen));
        // The pointers are taken only after the resizing, which may move a buffer. The lengths
        // reported by the first call stay in place and now tell the library how much room there
        // is.
        attributes[0].pValue = id.data();
        attributes[1].pValue = value.data();
        attributes[2].pValue = label.data();
        rv = C_GetAttributeValue(m_session, object, attributes, std::size(attributes));
    }
    // One attribute that cannot be read fails the whole object. The output arrays may by then be
    // resized without holding real data, so the caller must not use them after false.
    if (rv != CKR_OK) {
        log(LogError, pkcs11ErrorMessage(tr("Ошибка в процессе получения атрибутов сертификата. Код возврата: %1 (%2)"), rv));
        return false;
    }
    return true;
}

QMap<QString, CertificateInfo> Token::listCertificates()
{
    QMap<QString, CertificateInfo> certificates;
    // A failed search throws and gives no list at all, while a single certificate that cannot be
    // read is logged and skipped, so that it does not hide the others.
    for (const CK_OBJECT_HANDLE object : findCertificateObjects()) {
        QByteArray id;
        QByteArray value;
        QByteArray label;
        if (!readCertificateAttributes(object, id, value, label))
            continue;

        CertificateInfo record;
        // The substitutes apply only to attributes with no bytes at all. One that begins with a
        // NUL is not empty here but yields an empty text, which the check below catches.
        record.id = id.isEmpty() ? tr("Empty ID") : textUpToNul(id);
        record.label = label.isEmpty() ? tr("Label") : textUpToNul(label);
        if (!value.isEmpty())
            record.load(value, true, DerCertificate);
        if (record.id.isEmpty() || record.label.isEmpty()) {
            log(LogError, tr("Ошибка, не найдены ключевые атрибуты сертификата"));
            continue;
        }
        // The map is keyed by id, so of several certificates with the same id only the last one
        // found is kept. Those without an id share one substitute key in the same way.
        certificates.insert(record.id, record);
    }
    return certificates;
}
