// The token maker's extensions to PKCS#11: the vendor object class and
// attributes of the logon profile, the vendor return codes and mechanism, the
// vendor calls and the records they fill. Everything sits on top of the
// standard header that p11-kit installs.
//
// All values are in host byte order; CK_ULONG is 8 bytes on every platform
// the product supports (asserted below), and the record layouts depend on it.
#pragma once

#include <p11-kit/pkcs11.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Logon profile object
// ---------------------------------------------------------------------------

// Object class of a logon profile (CKO_VENDOR_DEFINED + 1).
#define CKO_DV_PROFILE (CKO_VENDOR_DEFINED + 0x1UL)

// Vendor attributes of a logon profile.
// User name, UTF-8, no terminating NUL, byte count as length.
#define CKA_DV_USER_NAME (CKA_VENDOR_DEFINED + 0x0FUL)
// Host name or domain, UTF-8, no terminating NUL.
#define CKA_DV_DOMAIN (CKA_VENDOR_DEFINED + 0x10UL)
// CK_BBOOL, 1 byte; always CK_FALSE when created.
#define CKA_DV_FLAG (CKA_VENDOR_DEFINED + 0x11UL)
// CK_ULONG, 8 bytes: QZ_PASSWORD_TYPE_MANUAL or QZ_PASSWORD_TYPE_AUTO.
#define CKA_DV_PASSWORD_TYPE (CKA_VENDOR_DEFINED + 0x12UL)
// QZ_PROFILE_DATE, 48 bytes.
#define CKA_DV_CREATED_DATE (CKA_VENDOR_DEFINED + 0x13UL)
// QZ_PROFILE_DATE, 48 bytes.
#define CKA_DV_MODIFIED_DATE (CKA_VENDOR_DEFINED + 0x14UL)
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower-case hex, 38 bytes, no NUL.
#define CKA_DV_PROFILE_ID (CKA_VENDOR_DEFINED + 0x15UL)

#define QZ_PASSWORD_TYPE_MANUAL 1UL
#define QZ_PASSWORD_TYPE_AUTO 2UL
#define QZ_PROFILE_ID_LENGTH 38UL

// Local time of a profile's creation or last change: six signed 64-bit
// integers, no padding.
typedef struct QZ_PROFILE_DATE {
    long long year;   // four digits
    long long month;  // 1..12
    long long day;    // 1..31
    long long hour;   // 0..23
    long long minute; // 0..59
    long long second; // 0..59 (60 on a leap second)
} QZ_PROFILE_DATE;

// ---------------------------------------------------------------------------
// Vendor return codes
// ---------------------------------------------------------------------------

#define CKR_QZ_PIN_ALREADY_SET          (CKR_VENDOR_DEFINED + 0x11UL) // 0x80000011
#define CKR_QZ_PUK_INCORRECT            (CKR_VENDOR_DEFINED + 0x15UL) // 0x80000015
#define CKR_QZ_PIN_UNLOCK_IMPOSSIBLE    (CKR_VENDOR_DEFINED + 0x16UL) // 0x80000016
#define CKR_QZ_PUK_INVALID_CHARACTERS   (CKR_VENDOR_DEFINED + 0x26UL) // 0x80000026
#define CKR_QZ_SECURE_CHANNEL_REQUIRED  (CKR_VENDOR_DEFINED + 0x2AUL) // 0x8000002A
#define CKR_QZ_PKCS7_PUBLIC_KEY_MISSING (CKR_VENDOR_DEFINED + 0x2CUL) // 0x8000002C
#define CKR_QZ_TLS_NEED_MORE_DATA       0xC4900003UL

// ---------------------------------------------------------------------------
// Vendor mechanism
// ---------------------------------------------------------------------------

// GOST R 34.10-2012 signature with GOST R 34.11-2012 hashing, 256-bit keys
// (TC 26 range of the PKCS#11 extensions). No mechanism parameter.
#define CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256 0xD4321008UL

// ---------------------------------------------------------------------------
// Vendor records
// ---------------------------------------------------------------------------

// Personalisation record read by QZ_PKI_GetComplexity and written back by
// QZ_PKI_SetComplexity: 179 bytes. Callers change only userPinAttempts and
// write every other byte back as the library returned it; the library refuses
// a record whose tag and version are not the ones it handed out.
typedef struct QZ_PERSONALISATION_RECORD {
    CK_BYTE tag;              // 0: QZ_PERSONALISATION_TAG
    CK_BYTE version;          // 1: QZ_PERSONALISATION_VERSION
    CK_BYTE minUserPinLength; // 2: informational
    CK_BYTE maxUserPinLength; // 3: informational
    CK_BYTE minSoPinLength;   // 4: informational
    CK_BYTE maxSoPinLength;   // 5: informational
    CK_BYTE reserved1[3];     // 6..8
    CK_BYTE userPinAttempts;  // 9: user PIN attempts, applied at the next format (1..255)
    CK_BYTE soPinAttempts;    // 10: security officer PIN attempts, applied at the next format
    CK_BYTE reserved2[168];   // 11..178: kept as they are
} QZ_PERSONALISATION_RECORD;

#define QZ_PERSONALISATION_TAG 0x51
#define QZ_PERSONALISATION_VERSION 0x01
#define QZ_PERSONALISATION_RECORD_SIZE 179
#define QZ_PERSONALISATION_PIN_ATTEMPTS_OFFSET 9

// PIN counters of the PKI kinds, filled by QZ_PKI_ReadPinCounters for the
// user type asked for: 32 bytes.
typedef struct QZ_PKI_PIN_COUNTERS {
    CK_ULONG remaining; // word 0: attempts left
    CK_ULONG limit;     // word 1: attempts allowed
    CK_ULONG reserved[2];
} QZ_PKI_PIN_COUNTERS;

// PIN counters of the GOST kinds, filled by QZ_CT1_ReadPinCounters: 24 bytes.
typedef struct QZ_CT1_PIN_COUNTERS {
    CK_ULONG limit;         // word 0: attempts allowed (both PINs)
    CK_ULONG userRemaining; // word 1
    CK_ULONG soRemaining;   // word 2
} QZ_CT1_PIN_COUNTERS;

// PIN counters of the DS kind, filled by QZ_DS_ReadPinCounters: 32 bytes.
typedef struct QZ_DS_PIN_COUNTERS {
    CK_ULONG userLimit;     // word 0
    CK_ULONG userRemaining; // word 1
    CK_ULONG soLimit;       // word 2
    CK_ULONG soRemaining;   // word 3
} QZ_DS_PIN_COUNTERS;

// Reader properties, filled by QZ_GetReaderPropertiesEx: 112 bytes.
// Asked with null buffers, the library sets both lengths (bytes, no
// terminating NUL) and totalMemory. Asked again with buffers of at least those
// lengths, it copies the strings (no NUL) and sets the lengths to the bytes
// written; a buffer shorter than its string gives CKR_BUFFER_TOO_SMALL with
// the needed length set.
typedef struct QZ_READER_PROPERTIES {
    CK_ULONG reserved1[2];         // 0, 8
    CK_CHAR_PTR pModelNumber;      // 16: buffer for the model number, or NULL
    CK_ULONG ulModelNumberLength;  // 24
    CK_CHAR_PTR pSerialNumber;     // 32: buffer for the serial number, or NULL
    CK_ULONG ulSerialNumberLength; // 40
    CK_ULONG reserved2[3];         // 48, 56, 64
    CK_ULONG totalMemory;          // 72: bytes of token memory, 0 when unknown
    CK_ULONG reserved3[4];         // 80..111
} QZ_READER_PROPERTIES;

#define QZ_READER_PROPERTIES_SIZE 112
// Second argument of QZ_GetReaderPropertiesEx: the reader is chosen by name.
#define QZ_READER_BY_NAME (-1L)

// ---------------------------------------------------------------------------
// Vendor calls; each returns CKR_OK or a PKCS#11 return code. A token kind
// that lacks a call answers CKR_FUNCTION_NOT_SUPPORTED.
// ---------------------------------------------------------------------------

// Stores the password of a profile object. Needs the user logged in and a
// read/write session.
CK_RV QZ_DV_WritePassword(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE hProfile,
                          const CK_BYTE* pPassword, CK_ULONG ulPasswordLength);

// Reads the password of a profile object. Needs the user logged in. With
// pPassword NULL it sets *pulPasswordLength to the stored length; otherwise
// *pulPasswordLength is the buffer size (CKR_BUFFER_TOO_SMALL when short) and
// becomes the number of bytes written.
CK_RV QZ_DV_ReadPassword(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE hProfile,
                         CK_BYTE_PTR pPassword, CK_ULONG_PTR pulPasswordLength);

// Sets the token label: UTF-8, at most 32 bytes (trailing blanks count). Needs
// the security officer logged in on the slot's token.
CK_RV QZ_SetLabel(CK_SLOT_ID slotId, const CK_UTF8CHAR* pLabel, CK_ULONG ulLabelLength);

// Reads and writes the personalisation record; no session needed.
CK_RV QZ_PKI_GetComplexity(CK_SLOT_ID slotId, QZ_PERSONALISATION_RECORD* pRecord);
CK_RV QZ_PKI_SetComplexity(CK_SLOT_ID slotId, const QZ_PERSONALISATION_RECORD* pRecord);

// Formats a GOST token: wipes its objects, sets the user PIN and the label
// (32 bytes, blank-padded, read without a length). No session may be open on
// the token.
CK_RV QZ_KT2_InitToken(CK_SLOT_ID slotId, const CK_UTF8CHAR* pUserPin, CK_ULONG ulUserPinLength,
                       const CK_UTF8CHAR* pLabel);

// Unblocks the user PIN and restores its attempts. Needs the security officer
// logged in on the slot's token.
CK_RV QZ_PKI_UnlockUserPIN(CK_SLOT_ID slotId);

// PIN counters by token kind; no session needed.
CK_RV QZ_PKI_ReadPinCounters(CK_SLOT_ID slotId, CK_USER_TYPE userType, QZ_PKI_PIN_COUNTERS* pCounters);
CK_RV QZ_CT1_ReadPinCounters(CK_SLOT_ID slotId, QZ_CT1_PIN_COUNTERS* pCounters);
CK_RV QZ_DS_ReadPinCounters(CK_SLOT_ID slotId, QZ_DS_PIN_COUNTERS* pCounters);

// Reader properties of the reader named readerName (the slot description up
// to its blank padding, NUL-terminated). readerIndex must be QZ_READER_BY_NAME.
CK_RV QZ_GetReaderPropertiesEx(const char* readerName, CK_LONG readerIndex,
                               QZ_READER_PROPERTIES* pProperties);

// A list of name/value pairs ("CN", "Ivanov", "O", "Org", ...) is an array of
// NUL-terminated UTF-8 strings; its count is the number of strings (twice the
// pairs). Supported names: CN, C, ST, L, O, OU, emailAddress. An empty value
// leaves the name out.

// Makes a PKCS#10 request for hPublicKey with the subject pairs, signed on the
// token with hPrivateKey by pMechanism (no parameter). Needs the user logged
// in. *ppRequest receives a DER buffer owned by the library: release it with
// freeBuffer. The attribute and extension lists must be NULL with count 0.
CK_RV createCSREx(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE hPublicKey,
                  const char* const* subject, CK_ULONG subjectCount,
                  CK_BYTE_PTR* ppRequest, CK_ULONG_PTR pulRequestLength,
                  CK_OBJECT_HANDLE hPrivateKey,
                  const char* const* attributes, CK_ULONG attributeCount,
                  const char* const* extensions, CK_ULONG extensionCount,
                  CK_MECHANISM_PTR pMechanism);

// Makes an X.509 v3 certificate (CA:FALSE, digitalSignature) from the request:
// its subject and public key, the issuer pairs, the decimal serial number
// (any length), valid from now for `days` days (1..36500), signed on the token
// with hPrivateKey by pMechanism. hPublicKey must be the request's key.
// *ppCertificate receives a DER buffer owned by the library: release it with
// freeBuffer.
CK_RV genCertEx(CK_SESSION_HANDLE hSession, const CK_BYTE* pRequest, CK_ULONG ulRequestLength,
                CK_OBJECT_HANDLE hPrivateKey, CK_OBJECT_HANDLE hPublicKey,
                const char* serialNumber, const char* const* issuer, CK_ULONG issuerCount,
                CK_ULONG days, CK_BYTE_PTR* ppCertificate, CK_ULONG_PTR pulCertificateLength,
                CK_MECHANISM_PTR pMechanism);

// Releases a buffer of createCSREx or genCertEx; an unknown pointer or a
// second release answers CKR_ARGUMENTS_BAD.
CK_RV freeBuffer(CK_BYTE_PTR pBuffer);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(CK_ULONG) == 8, "the vendor records assume 8-byte CK_ULONG");
static_assert(sizeof(QZ_PROFILE_DATE) == 48, "profile date record is 48 bytes");
static_assert(sizeof(QZ_PERSONALISATION_RECORD) == QZ_PERSONALISATION_RECORD_SIZE,
              "personalisation record is 179 bytes");
static_assert(offsetof(QZ_PERSONALISATION_RECORD, userPinAttempts) == QZ_PERSONALISATION_PIN_ATTEMPTS_OFFSET,
              "PIN attempts sit in byte 9");
static_assert(sizeof(QZ_PKI_PIN_COUNTERS) == 32, "PKI counter record is 32 bytes");
static_assert(sizeof(QZ_CT1_PIN_COUNTERS) == 24, "GOST counter record is 24 bytes");
static_assert(sizeof(QZ_DS_PIN_COUNTERS) == 32, "DS counter record is 32 bytes");
static_assert(sizeof(QZ_READER_PROPERTIES) == QZ_READER_PROPERTIES_SIZE, "reader properties are 112 bytes");
static_assert(offsetof(QZ_READER_PROPERTIES, pModelNumber) == 16, "model number buffer at 16");
static_assert(offsetof(QZ_READER_PROPERTIES, ulModelNumberLength) == 24, "model number length at 24");
static_assert(offsetof(QZ_READER_PROPERTIES, pSerialNumber) == 32, "serial number buffer at 32");
static_assert(offsetof(QZ_READER_PROPERTIES, ulSerialNumberLength) == 40, "serial number length at 40");
static_assert(offsetof(QZ_READER_PROPERTIES, totalMemory) == 72, "total memory at 72");
#endif
