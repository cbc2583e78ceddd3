/*
 * Checks how Token creates, lists and removes certificates on an emulated PKCS#11 token. A test
 * adds a token of some model, initialises the library and opens a Token on the slot; a key pair is
 * made first, since the certificate is built from it, and listing and removal follow. Results are
 * also checked from outside Token: raw C_ calls count the objects under an id, and OpenSSL decodes
 * and verifies the stored certificate. The restart flag lives in the GlobalVals singleton, so the
 * fixture clears it after each test.
 */
#include "emulated_token.h"

#include "cert_fixtures.h"
#include "cert_info.h"
#include "dvexception.h"
#include "global_vals.h"
#include "gost_engine.h"
#include "pkcs11_errors.h"
#include "token.h"

#include <gtest/gtest.h>

#include <QDate>

#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/x509.h>

#include <memory>
#include <syslog.h>

namespace {

const QString Pin = QStringLiteral("12345678");

// Dates are counted from today, so the tests do not expire; a negative number gives a past date.
// The text has the day.month.year form that Token accepts.
QString inDays(int days)
{
    return QDate::currentDate().addDays(days).toString(QStringLiteral("dd.MM.yyyy"));
}

// Everything a certificate is made from, with sensible values.
struct CertificateRequest {
    QString userName = QStringLiteral("ivanov");
    QString unit = QStringLiteral("IT");
    QString email = QStringLiteral("ivanov@example.com");
    QString country = QStringLiteral("RU");
    // Fills two subject fields of the certificate, the locality and the state or province.
    QString locality = QStringLiteral("Москва");
    // Becomes the CKA_ID shared by both keys and the certificate, which is what ties an identity
    // together for listing and removal.
    QString id = QStringLiteral("42");
    QString organization = QStringLiteral("Example Org");
    QString label = QStringLiteral("key 42");
    QString validUntil = inDays(30);
    QString commonName = QStringLiteral("Иванов Иван");
    QString issuerName = QStringLiteral("Drovak CA");
};

// Passes a model text that matches no token, so a certificate that comes out right shows that the
// argument has no influence.
bool makeCertificate(Token& token, const Token::KeyPair& keys, const CertificateRequest& r)
{
    return token.generateCertificate(keys, QStringLiteral("caller model is ignored"), r.userName, r.unit, r.email,
                                     r.country, r.locality, r.id, r.organization, r.label, r.validUntil,
                                     r.commonName, r.issuerName);
}

// Objects of the token that carry this CKA_ID, seen from the logged-in
// application.
int objectsWithId(CK_SLOT_ID slot, const QString& id)
{
    // Opens a session of its own, apart from Token's. In PKCS#11 a login holds for all sessions of
    // the application on that token, so private keys are found here without a C_Login as long as a
    // Token keeps the login.
    CK_SESSION_HANDLE session = 0;
    if (C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session) != CKR_OK)
        return -1;
    // The attribute takes a non-const pointer, so the bytes need a local buffer that is still
    // alive when the search starts.
    QByteArray idBytes = id.toUtf8();
    CK_ATTRIBUTE search[] = {{CKA_ID, idBytes.data(), static_cast<CK_ULONG>(idBytes.size())}};
    int count = 0;
    if (C_FindObjectsInit(session, search, 1) == CKR_OK) {
        CK_OBJECT_HANDLE object = 0;
        CK_ULONG found = 0;
        // Fetches one handle per call. The end of a search is CKR_OK with found at 0, so three
        // objects take four calls and give 3.
        while (C_FindObjects(session, &object, 1, &found) == CKR_OK && found == 1)
            ++count;
        // A session can run one search at a time, and this ends it.
        C_FindObjectsFinal(session);
    }
    C_CloseSession(session);
    return count;
}

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

X509Ptr decodeDer(const QByteArray& der)
{
    // d2i_X509 moves the pointer it is given past the parsed bytes, so it gets a local one. It
    // returns null for malformed DER, and the result is then an empty X509Ptr.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &bytes, der.size()), X509_free);
}

// Runs the action and compares the text of the DVException. A missing exception is recorded as a
// non-fatal failure, so callers can ignore the result and go on; an exception of another type
// passes through to googletest.
bool expectThrows(const std::function<void()>& action, const QString& message)
{
    try {
        action();
    } catch (const DVException& e) {
        EXPECT_EQ(e.message, message);
        return true;
    }
    ADD_FAILURE() << "no DVException, expected: " << qPrintable(message);
    return false;
}

class TokenTest : public ::testing::Test
{
protected:
    void TearDown() override { GlobalVals::instance()->setDaemonRestartNeeded(false); }

    // A store with one token of the model, the library initialised on it.
    CK_SLOT_ID start(const QString& model)
    {
        const CK_SLOT_ID slot = store.addToken(model, Pin);
        // EXPECT and not ASSERT, because the fatal macros contain a plain return and do not
        // compile in a function that returns a value.
        EXPECT_TRUE(store.initialise());
        return slot;
    }

    EmulatedTokenStore store;
};

// What a token model must lead to. Models can share a key type and still differ in the signature
// algorithm, so both are checked.
struct ModelCase {
    const char* model;
    int keyType;            // EVP_PKEY base id of the certificate's key
    int signatureNid;       // signature algorithm of request and certificate
};

void PrintTo(const ModelCase& c, std::ostream* os)
{
    *os << c.model;
}

class TokenModelTest : public TokenTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(TokenModelTest, IdentityIsMadeSignedOnTheTokenListedAndRemoved)
{
    const ModelCase& c = GetParam();
    const CK_SLOT_ID slot = start(QString::fromLatin1(c.model));
    // The configurator's selection names another kind: the opened token's
    // own model must decide.
    TokenInfo selected;
    // The selection is of the opposite family: the RSA rows select a GOST model and the GOST rows
    // select "Orvane Lumen". Had the selection been used, the key type check further down would
    // fail.
    selected.model = QString::fromLatin1(c.keyType == EVP_PKEY_RSA ? "Orvane GOST 2.0" : "Orvane Lumen");
    GlobalVals::instance()->setTokens({{0, selected}});
    GlobalVals::instance()->setCurrentTokenIndex(0);

    Token token(Pin, slot);
    CertificateRequest request;
    const Token::KeyPair keys = token.generateKeyPair(request.id, request.label, request.validUntil);
    EXPECT_NE(keys.first, 0UL);
    EXPECT_NE(keys.second, 0UL);
    ASSERT_TRUE(makeCertificate(token, keys, request));
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    // The two keys and the certificate.
    EXPECT_EQ(objectsWithId(slot, request.id), 3);

    const QMap<QString, CertificateInfo> listed = token.listCertificates();
    // The map is keyed by id. The assertion also guards first(), which must not be called on an
    // empty map.
    ASSERT_EQ(listed.keys(), QStringList{request.id});
    const CertificateInfo& record = listed.first();
    EXPECT_EQ(record.id, request.id);
    EXPECT_EQ(record.label, request.label);
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::commonName), request.commonName);
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::countryName), request.country);
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::stateOrProvinceName), request.locality);
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::localityName), request.locality);
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::organizationName), request.organization);
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::organizationalUnitName), request.unit);
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::emailAddress), request.email);
    // The issuer has its own common name but borrows the organization from the request, and it
    // carries no e-mail address.
    EXPECT_EQ(record.issuerAttribute(dnAttributeNames::commonName), request.issuerName);
    EXPECT_EQ(record.issuerAttribute(dnAttributeNames::organizationName), request.organization);
    EXPECT_TRUE(record.issuerAttribute(dnAttributeNames::emailAddress).isEmpty());
    EXPECT_FALSE(record.isCA);
    // Valid from now through the whole last day: 31 days for a date 30 days ahead.
    EXPECT_NEAR(record.notBefore.secsTo(record.notAfter), 31 * 86400, 120);
    // 127 random bits with the top one set: 32 hexadecimal digits, positive.
    EXPECT_EQ(record.serial.size(), 32) << qPrintable(record.serial);
    // With the top one of 127 bits set, the first hexadecimal digit lies between 4 and 7. No
    // leading zero can drop out, so the length is constant, and the sign bit of the 16-byte
    // integer stays clear.
    EXPECT_FALSE(record.serial.startsWith(QLatin1Char('-')));

    // OpenSSL has no GOST algorithms of its own, so the engine must be ready before the public key
    // is decoded and the signature verified.
    ensureGostEngine();
    const X509Ptr certificate = decodeDer(record.raw);
    ASSERT_TRUE(certificate);
    // A get0 function returns a borrowed pointer: the key belongs to the certificate and must not
    // be freed here.
    EVP_PKEY* publicKey = X509_get0_pubkey(certificate.get());
    ASSERT_NE(publicKey, nullptr);
    EXPECT_EQ(EVP_PKEY_get_base_id(publicKey), c.keyType);
    EXPECT_EQ(X509_get_signature_nid(certificate.get()), c.signatureNid);
    // The certificate is checked against its own public key, although the issuer name differs from
    // the subject. X509_verify can also return a negative error, hence the comparison with 1.
    EXPECT_EQ(X509_verify(certificate.get(), publicKey), 1) << "not signed by the pair's private key";

    // Making the certificate has raised the flag already. Clearing it lets the next check prove
    // that the removal raises it too.
    GlobalVals::instance()->setDaemonRestartNeeded(false);
    token.deleteCertificate(request.id);
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    // Removal by id takes the keys along with the certificate, so the count goes from 3 to 0.
    EXPECT_EQ(objectsWithId(slot, request.id), 0);
    EXPECT_TRUE(token.listCertificates().isEmpty());
}

// The first two rows have the same key type and differ just in the hash, SHA-256 against SHA-1.
// The other two cover the 2012 and the 2001 GOST algorithms.
INSTANTIATE_TEST_SUITE_P(Models, TokenModelTest,
    ::testing::Values(
        ModelCase{"Orvane Lumen", EVP_PKEY_RSA, NID_sha256WithRSAEncryption},
        ModelCase{"PRO", EVP_PKEY_RSA, NID_sha1WithRSAEncryption},
        ModelCase{"Orvane GOST 2.0", NID_id_GostR3410_2012_256, NID_id_tc26_signwithdigest_gost3410_2012_256},
        ModelCase{"Stellon GOST", NID_id_GostR3410_2001, NID_id_GostR3411_94_with_GostR3410_2001}));

TEST_F(TokenTest, TokenKindWithoutKeyParametersIsRefusedByTheLibrary)
{
    const CK_SLOT_ID slot = start(QStringLiteral("Orvane DS"));
    Token token(Pin, slot);
    // Caught by hand because just the beginning of the message is fixed; the code after it is the
    // library's choice, and expectThrows compares whole texts.
    try {
        token.generateKeyPair(QStringLiteral("1"), QStringLiteral("k"), inDays(30));
        FAIL() << "a key pair without a modulus size was accepted";
    } catch (const DVException& e) {
        EXPECT_TRUE(e.message.startsWith(QStringLiteral("Не удалось сгенерировать ключевую пару. Код возврата: ")));
    }
    EXPECT_EQ(objectsWithId(slot, QStringLiteral("1")), 0);
}

TEST_F(TokenTest, InputChecksComeBeforeTheRequest)
{
    const CK_SLOT_ID slot = start(QStringLiteral("Orvane Lumen"));
    Token token(Pin, slot);
    // An empty text, a day that does not exist, another date format, and yesterday. They share one
    // message, which quotes the text as given.
    const QStringList badDates = {QString(), QStringLiteral("31.02.2030"), QStringLiteral("2030-01-01"), inDays(-1)};
    // A date the certificate could not get stops the chain at its first
    // step: no key is made.
    for (const QString& validUntil : badDates) {
        expectThrows([&] { token.generateKeyPair(QStringLiteral("42"), QStringLiteral("k"), validUntil); },
                     QStringLiteral("Некорректная дата окончания срока действия сертификата: %1").arg(validUntil));
    }
    EXPECT_EQ(objectsWithId(slot, QStringLiteral("42")), 0);

    const Token::KeyPair keys = token.generateKeyPair(QStringLiteral("42"), QStringLiteral("k"), inDays(30));
    // The input checks fail before a library call does, so their messages carry the code of
    // CKR_OK, 0, with its text.
    const QString codeZero = pkcs11ErrorText(CKR_OK).value_or(QString());

    // Each request spoils one field of an otherwise valid default, so the message can come just
    // from the check meant.
    CertificateRequest noUser;
    noUser.userName.clear();
    expectThrows([&] { makeCertificate(token, keys, noUser); },
                 QStringLiteral("Имя пользователя не может быть пустым. Код возврата: 0 (%1)").arg(codeZero));
    CertificateRequest shortCountry;
    shortCountry.country = QStringLiteral("R");
    expectThrows([&] { makeCertificate(token, keys, shortCountry); },
                 QStringLiteral("Код страны - двухзначный символ в соответствии ISO 3166. Код возврата: 0 (%1)")
                     .arg(codeZero));
    // The same dates again, now with keys at hand: generateCertificate checks the date itself and
    // does not rely on generateKeyPair having done so.
    for (const QString& validUntil : badDates) {
        CertificateRequest badDate;
        badDate.validUntil = validUntil;
        expectThrows([&] { makeCertificate(token, keys, badDate); },
                     QStringLiteral("Некорректная дата окончания срока действия сертификата: %1").arg(validUntil));
    }
    // Nothing but the two keys was made.
    EXPECT_EQ(objectsWithId(slot, QStringLiteral("42")), 2);
    EXPECT_TRUE(token.listCertificates().isEmpty());

    // Country codes of zero or three letters pass the check; the library
    // decides on them (the stand-in, like X.509, takes only two letters).
    CertificateRequest noCountry;
    noCountry.country.clear();
    EXPECT_TRUE(makeCertificate(token, keys, noCountry));
    CertificateRequest longCountry;
    longCountry.country = QStringLiteral("RUS");
    // The message is the one for a failed request, with the library's own code. That shows "RUS"
    // got past the length check that stopped "R".
    expectThrows([&] { makeCertificate(token, keys, longCountry); },
                 pkcs11ErrorMessage(QStringLiteral("Не удалось создать запрос на выпуск сертификата. Код возврата: %1 (%2)"),
                                    CKR_ARGUMENTS_BAD));
}

// Today counts as a day, so a date n days ahead gives n + 1. The largest result is 36500: 36499
// days ahead is accepted, while 36500 days ahead would make 36501 and throws. "1.1.2030" is
// refused for its missing leading zeros.
TEST(CertificateValidity, DaysIncludeTheLastDay)
{
    EXPECT_EQ(Token::certificateValidityDays(inDays(0)), 1);
    EXPECT_EQ(Token::certificateValidityDays(inDays(1)), 2);
    EXPECT_EQ(Token::certificateValidityDays(inDays(365)), 366);
    EXPECT_THROW(Token::certificateValidityDays(inDays(-1)), DVException);
    EXPECT_THROW(Token::certificateValidityDays(QStringLiteral("1.1.2030")), DVException);
    EXPECT_THROW(Token::certificateValidityDays(inDays(36500)), DVException);
    EXPECT_EQ(Token::certificateValidityDays(inDays(36499)), 36500);
}

TEST_F(TokenTest, ListingKeepsTheLaterOfSharedIdsAndNamesMissingLabels)
{
    const CK_SLOT_ID slot = start(QStringLiteral("Orvane Lumen"));
    Token token(Pin, slot);
    CertificateRequest first;
    first.commonName = QStringLiteral("first");
    // Copies the first request and so keeps its id, "42". Both identities end up under one CKA_ID.
    CertificateRequest second = first;
    second.commonName = QStringLiteral("second");
    // With an empty label the listing has to fall back to "Label".
    second.label.clear();
    ASSERT_TRUE(makeCertificate(token, token.generateKeyPair(first.id, first.label, first.validUntil), first));
    ASSERT_TRUE(makeCertificate(token, token.generateKeyPair(second.id, second.label, second.validUntil), second));

    const QMap<QString, CertificateInfo> listed = token.listCertificates();
    // Two certificates are on the token, but the map has one entry per id, and the one written
    // later replaces the earlier.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().subjectAttribute(dnAttributeNames::commonName), QStringLiteral("second"));
    EXPECT_EQ(listed.first().label, QStringLiteral("Label"));

    // Removal by id takes both identities.
    token.deleteCertificate(first.id);
    // Both key pairs and both certificates, six objects in all, go with one call.
    EXPECT_EQ(objectsWithId(slot, first.id), 0);
}

TEST_F(TokenTest, RemovingAnUnknownIdSucceedsAndAsksForARestart)
{
    const CK_SLOT_ID slot = start(QStringLiteral("Orvane Lumen"));
    Token token(Pin, slot);
    // Capturing has to start before the removal, or its log line would be missed. An id without
    // objects is no error: the flag is raised and the success line written just the same.
    SyslogCapture capture;
    token.deleteCertificate(QStringLiteral("nothing"));
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    EXPECT_TRUE(wasLogged(capture, LOG_INFO, QStringLiteral("Удален сертификат. Потребуется перезапуск демона.")));
}

// One library call that is made to fail during one operation, with what has to be thrown or logged
// as a result.
struct FaultCase {
    const char* function;
    // Calls of this function that still succeed before the failing one; with "freeBuffer", 0 hits
    // the request's buffer and 1 the certificate's.
    int skip;
    // The value is also the index into the operations array of the test, so the two orders must
    // stay the same.
    enum Operation { Create, List, Remove } operation;
    const char* message;   // of the DVException, "%1 (%2)" filled with the code; empty: no exception
    const char* logged;    // error line, filled the same way; may be empty
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.function << " skip " << c.skip;
}

// The rows have no name generator, so tests are numbered; PrintTo supplies the function and skip
// count that tell them apart in a failure.
class TokenFaultTest : public TokenTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TokenFaultTest, EveryFailingCallIsReported)
{
    const FaultCase& c = GetParam();
    const CK_RV rv = CKR_DEVICE_ERROR;
    // Puts the code and its text into the "%1 (%2)" of a table entry.
    const auto filled = [rv](const char* text) { return pkcs11ErrorMessage(QString::fromUtf8(text), rv); };
    const CK_SLOT_ID slot = start(QStringLiteral("Orvane GOST 2.0"));
    Token token(Pin, slot);
    CertificateRequest request;
    // Listing and removal need an identity on the token. It is made before the fault is armed, as
    // its creation would otherwise run into the fault.
    if (c.operation != FaultCase::Create) {
        ASSERT_TRUE(makeCertificate(token, token.generateKeyPair(request.id, request.label, request.validUntil), request));
    }
    // Armed once the Token is open, so opening it is not affected. The final 1 limits the fault to
    // one call: the checks afterwards use some of the same functions and have to work.
    store.fault(QString::fromLatin1(c.function), rv, c.skip, 1);
    GlobalVals::instance()->setDaemonRestartNeeded(false);

    SyslogCapture capture;
    const std::function<void()> operations[] = {
        [&] { makeCertificate(token, token.generateKeyPair(request.id, request.label, request.validUntil), request); },
        [&] { EXPECT_TRUE(token.listCertificates().isEmpty()); },
        [&] { token.deleteCertificate(request.id); },
    };
    // Without an expected exception the operation must return normally; for listing this means an
    // empty map, with the failed attribute read going to the log.
    if (*c.message == '\0') {
        operations[c.operation]();
    } else {
        // The removal message has no placeholders and is compared as it stands; the code then
        // appears in the logged line.
        const QString expected = c.operation == FaultCase::Remove ? QString::fromUtf8(c.message) : filled(c.message);
        expectThrows(operations[c.operation], expected);
    }
    if (*c.logged != '\0') {
        EXPECT_TRUE(wasLogged(capture, LOG_ERR, filled(c.logged)));
    }
    // A creation that failed at whatever step must leave no certificate behind. Keys that were
    // already made are not checked here.
    if (c.operation == FaultCase::Create) {
        EXPECT_TRUE(token.listCertificates().isEmpty());
    }
    if (c.operation == FaultCase::Remove) {
        // Nothing is reported as removed that was not.
        EXPECT_FALSE(wasLogged(capture, LOG_INFO, QStringLiteral("Удален сертификат. Потребуется перезапуск демона.")));
        // Not an exact number: in the C_DestroyObject row the first deletion succeeds and the
        // second fails, so fewer than the original three may be left.
        EXPECT_GT(objectsWithId(slot, request.id), 0);
    }
}

// The creation rows follow the chain from key pair through request and certificate to writing the
// object, so each step has its own message. The C_GetAttributeValue rows fail the first and the
// second read of a certificate's attributes, and both must end in the same log line.
INSTANTIATE_TEST_SUITE_P(Calls, TokenFaultTest,
    ::testing::Values(
        FaultCase{"C_GetTokenInfo", 0, FaultCase::Create,
                  "Не удалось получить информацию по электронному ключу Orvane. Код возврата: %1 (%2)", ""},
        FaultCase{"C_GenerateKeyPair", 0, FaultCase::Create,
                  "Не удалось сгенерировать ключевую пару. Код возврата: %1 (%2)", ""},
        FaultCase{"createCSREx", 0, FaultCase::Create,
                  "Не удалось создать запрос на выпуск сертификата. Код возврата: %1 (%2)", ""},
        FaultCase{"genCertEx", 0, FaultCase::Create, "Не удалось сгенерировать сертификат. Код возврата: %1 (%2)", ""},
        // The request's buffer, then the certificate's.
        FaultCase{"freeBuffer", 0, FaultCase::Create, "Не удалось освободить память. Код возврата: %1 (%2)", ""},
        FaultCase{"freeBuffer", 1, FaultCase::Create, "Не удалось освободить память. Код возврата: %1 (%2)", ""},
        FaultCase{"C_CreateObject", 0, FaultCase::Create,
                  "Не удалось записать сертификат на электронный ключ Orvane. Код возврата: %1 (%2)", ""},
        FaultCase{"C_FindObjectsInit", 0, FaultCase::List,
                  "Ошибка в процессе инициализации поиска сертификатов. Код возврата: %1 (%2)", ""},
        FaultCase{"C_FindObjects", 0, FaultCase::List, "Ошибка в процессе поиска сертификатов. Код возврата: %1 (%2)", ""},
        FaultCase{"C_FindObjectsFinal", 0, FaultCase::List,
                  "Ошибка в процессе завершения поиска сертификатов. Код возврата: %1 (%2)", ""},
        FaultCase{"C_GetAttributeValue", 0, FaultCase::List, "",
                  "Ошибка в процессе получения атрибутов сертификата. Код возврата: %1 (%2)"},
        FaultCase{"C_GetAttributeValue", 1, FaultCase::List, "",
                  "Ошибка в процессе получения атрибутов сертификата. Код возврата: %1 (%2)"},
        FaultCase{"C_FindObjectsInit", 0, FaultCase::Remove, "Не удалось удалить сертификат с электронного ключа Orvane",
                  "Ошибка в процессе инициализации поиска объектов для удаления. Код возврата: %1 (%2)"},
        FaultCase{"C_FindObjects", 0, FaultCase::Remove, "Не удалось удалить сертификат с электронного ключа Orvane",
                  "Ошибка в процессе поиска объектов для удаления. Код возврата: %1 (%2)"},
        FaultCase{"C_FindObjectsFinal", 0, FaultCase::Remove, "Не удалось удалить сертификат с электронного ключа Orvane",
                  "Ошибка в процессе завершения поиска объектов для удаления. Код возврата: %1 (%2)"},
        FaultCase{"C_DestroyObject", 1, FaultCase::Remove, "Не удалось удалить сертификат с электронного ключа Orvane",
                  "Ошибка в процессе удаления. Код возврата: %1 (%2)"}));

} // namespace
