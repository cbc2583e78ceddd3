// The token maker's entry points.
#include "emulator.h"
#include "entry_guard.h"

using qzemu::Emulator;
using qzemu::guarded;

namespace {

Emulator& emu()
{
    return Emulator::instance();
}

} // namespace

extern "C" {

CK_RV QZ_DV_WritePassword(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE hProfile, const CK_BYTE* pPassword,
                          CK_ULONG ulPasswordLength)
{
    return guarded([&] { return emu().writePassword(hSession, hProfile, pPassword, ulPasswordLength); });
}

CK_RV QZ_DV_ReadPassword(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE hProfile, CK_BYTE_PTR pPassword,
                         CK_ULONG_PTR pulPasswordLength)
{
    return guarded([&] { return emu().readPassword(hSession, hProfile, pPassword, pulPasswordLength); });
}

CK_RV QZ_SetLabel(CK_SLOT_ID slotId, const CK_UTF8CHAR* pLabel, CK_ULONG ulLabelLength)
{
    return guarded([&] { return emu().setLabel(slotId, pLabel, ulLabelLength); });
}

CK_RV QZ_PKI_GetComplexity(CK_SLOT_ID slotId, QZ_PERSONALISATION_RECORD* pRecord)
{
    return guarded([&] { return emu().getComplexity(slotId, pRecord); });
}

CK_RV QZ_PKI_SetComplexity(CK_SLOT_ID slotId, const QZ_PERSONALISATION_RECORD* pRecord)
{
    return guarded([&] { return emu().setComplexity(slotId, pRecord); });
}

CK_RV QZ_KT2_InitToken(CK_SLOT_ID slotId, const CK_UTF8CHAR* pUserPin, CK_ULONG ulUserPinLength,
                       const CK_UTF8CHAR* pLabel)
{
    return guarded([&] { return emu().kt2InitToken(slotId, pUserPin, ulUserPinLength, pLabel); });
}

CK_RV QZ_PKI_UnlockUserPIN(CK_SLOT_ID slotId)
{
    return guarded([&] { return emu().unlockUserPin(slotId); });
}

CK_RV QZ_PKI_ReadPinCounters(CK_SLOT_ID slotId, CK_USER_TYPE userType, QZ_PKI_PIN_COUNTERS* pCounters)
{
    return guarded([&] { return emu().readPkiCounters(slotId, userType, pCounters); });
}

CK_RV QZ_CT1_ReadPinCounters(CK_SLOT_ID slotId, QZ_CT1_PIN_COUNTERS* pCounters)
{
    return guarded([&] { return emu().readCt1Counters(slotId, pCounters); });
}

CK_RV QZ_DS_ReadPinCounters(CK_SLOT_ID slotId, QZ_DS_PIN_COUNTERS* pCounters)
{
    return guarded([&] { return emu().readDsCounters(slotId, pCounters); });
}

CK_RV QZ_GetReaderPropertiesEx(const char* readerName, CK_LONG readerIndex, QZ_READER_PROPERTIES* pProperties)
{
    return guarded([&] { return emu().readerProperties(readerName, readerIndex, pProperties); });
}

CK_RV createCSREx(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE hPublicKey, const char* const* subject,
                  CK_ULONG subjectCount, CK_BYTE_PTR* ppRequest, CK_ULONG_PTR pulRequestLength,
                  CK_OBJECT_HANDLE hPrivateKey, const char* const* attributes, CK_ULONG attributeCount,
                  const char* const* extensions, CK_ULONG extensionCount, CK_MECHANISM_PTR pMechanism)
{
    return guarded([&] {
        return emu().createRequest(hSession, hPublicKey, subject, subjectCount, ppRequest, pulRequestLength,
                                   hPrivateKey, attributes, attributeCount, extensions, extensionCount, pMechanism);
    });
}

CK_RV genCertEx(CK_SESSION_HANDLE hSession, const CK_BYTE* pRequest, CK_ULONG ulRequestLength,
                CK_OBJECT_HANDLE hPrivateKey, CK_OBJECT_HANDLE hPublicKey, const char* serialNumber,
                const char* const* issuer, CK_ULONG issuerCount, CK_ULONG days, CK_BYTE_PTR* ppCertificate,
                CK_ULONG_PTR pulCertificateLength, CK_MECHANISM_PTR pMechanism)
{
    return guarded([&] {
        return emu().createCertificate(hSession, pRequest, ulRequestLength, hPrivateKey, hPublicKey, serialNumber,
                                       issuer, issuerCount, days, ppCertificate, pulCertificateLength, pMechanism);
    });
}

CK_RV freeBuffer(CK_BYTE_PTR pBuffer)
{
    return guarded([&] { return emu().freeBuffer(pBuffer); });
}

} // extern "C"
