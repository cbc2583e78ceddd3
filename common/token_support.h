#pragma once

// Helpers shared by the source files of the token session object: byte forms
// of PINs, labels and profile fields, and the PKCS#11 call patterns that the
// operations repeat (slot list, object search).

#include "qz_pkcs11_ext.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <cstddef>
#include <vector>

namespace TokenSupport {

// Every PIN and password goes to the library as UTF-8, cut at the first NUL,
// so that the same text gives the same bytes on every path.
QByteArray pinBytes(const QString& pin);

// A fixed-size blank-padded field of CK_TOKEN_INFO: UTF-8 up to its first NUL
// (or its end), trimmed.
QString fixedFieldText(const unsigned char* field, std::size_t size);
template <std::size_t N>
QString fixedFieldText(const unsigned char (&field)[N])
{
    return fixedFieldText(field, N);
}

// Size of a token label field in bytes.
constexpr std::size_t LabelFieldSize = 32;

// A label in UTF-8, padded with blanks to 32 bytes; a longer label is kept
// whole. Padding by bytes rather than characters keeps a non-ASCII label
// within the token's 32-byte field.
QByteArray paddedLabel(const QString& label);

// Exactly 32 bytes for the calls that read a label without a length: the
// padded label, cut on a character boundary when longer.
QByteArray labelField(const QString& label);

// The free-memory text of the token list, "35 Kb(48%)": the free public
// memory in whole kilobytes and as a share of the reader's total memory. A
// reader that reports no total, or a library that reports either number as
// unavailable (CK_UNAVAILABLE_INFORMATION), gives "0 Kb(0%)".
QString memoryText(CK_ULONG freeMemory, CK_ULONG totalMemory);

// Description of a return code in the context "ERRORS!", empty when unknown.
QString errorDescription(CK_RV rv);

// The profile date record of a local time.
QZ_PROFILE_DATE profileDate(const QDateTime& localTime);

// A new random profile identifier: 38 ASCII characters, braces, lower case.
QByteArray newProfileId();

// The ids of the slots that hold a token, read with the two-call pattern.
// A token plugged in between the calls makes the second one answer
// CKR_BUFFER_TOO_SMALL; the pair is then asked again.
enum class SlotListCall { None, Count, List };
struct SlotListResult {
    CK_RV rv = CKR_OK;
    SlotListCall failedCall = SlotListCall::None;
    QVector<CK_SLOT_ID> ids;
};
SlotListResult readSlotList();

// One search: C_FindObjectsInit, a single C_FindObjects for at most
// maxObjects handles, C_FindObjectsFinal. Final is called whenever Init
// succeeded, so a failed search never leaves the session's search open.
struct SearchResult {
    CK_RV rv = CKR_OK;
    QVector<CK_OBJECT_HANDLE> handles;
};
SearchResult findObjects(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> searchTemplate,
                         CK_ULONG maxObjects);

} // namespace TokenSupport
