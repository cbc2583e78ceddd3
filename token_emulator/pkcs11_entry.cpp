// The standard entry points. Each forwards to the process's Emulator and
// never lets an exception cross into the C caller.
#include "emulator.h"
#include "entry_guard.h"

using qzemu::Emulator;
using qzemu::guarded;

namespace {

// The forwarders below call this inside the lambda they hand to guarded, not before it, so that an
// exception raised while getting the instance falls under the guard too. The unsupported entries
// and C_GetFunctionList do without it.
Emulator& emu()
{
    return Emulator::instance();
}

} // namespace

extern "C" {

CK_RV C_Initialize(CK_VOID_PTR args)
{
    // The lambda captures the arguments by reference, so it may only run while this call is on the
    // stack. Should guarded ever queue it or pass it to a thread that outlives the call, the
    // captures would dangle, here and in each forwarder below.
    return guarded([&] { return emu().initialize(args); });
}

CK_RV C_Finalize(CK_VOID_PTR reserved)
{
    return guarded([&] { return emu().finalize(reserved); });
}

// Pointers are not tested in this or the other forwarders: a null info reaches the Emulator method
// as it came, which is the place for an argument check.
CK_RV C_GetInfo(CK_INFO_PTR info)
{
    return guarded([&] { return emu().getInfo(info); });
}

// By the PKCS#11 convention count is read as well as written, holding the capacity of list on the
// way in and the number of slots on the way out, so the caller's own pointer goes on and not a
// copy of its value.
CK_RV C_GetSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID_PTR list, CK_ULONG_PTR count)
{
    return guarded([&] { return emu().getSlotList(tokenPresent, list, count); });
}

CK_RV C_GetSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO_PTR info)
{
    return guarded([&] { return emu().getSlotInfo(slot, info); });
}

CK_RV C_GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO_PTR info)
{
    return guarded([&] { return emu().getTokenInfo(slot, info); });
}

CK_RV C_GetMechanismList(CK_SLOT_ID slot, CK_MECHANISM_TYPE_PTR list, CK_ULONG_PTR count)
{
    return guarded([&] { return emu().getMechanismList(slot, list, count); });
}

CK_RV C_GetMechanismInfo(CK_SLOT_ID slot, CK_MECHANISM_TYPE type, CK_MECHANISM_INFO_PTR info)
{
    return guarded([&] { return emu().getMechanismInfo(slot, type, info); });
}

// pin comes with a length and needs no terminator. label has no length parameter because PKCS#11
// fixes it at 32 bytes, padded with blanks and not zero-terminated, so it must not be handled as a
// C string.
CK_RV C_InitToken(CK_SLOT_ID slot, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength, CK_UTF8CHAR_PTR label)
{
    return guarded([&] { return emu().initToken(slot, pin, pinLength, label); });
}

CK_RV C_InitPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength)
{
    return guarded([&] { return emu().initPin(session, pin, pinLength); });
}

// The old and new PIN pairs have the same types, so the compiler would accept them swapped; keep
// their order equal to that of Emulator::setPin.
CK_RV C_SetPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR oldPin, CK_ULONG oldLength, CK_UTF8CHAR_PTR newPin,
               CK_ULONG newLength)
{
    return guarded([&] { return emu().setPin(session, oldPin, oldLength, newPin, newLength); });
}

// The application pointer and the notify callback are left unnamed and dropped: a caller gets no
// error for passing them, but no callback can reach it through this session.
CK_RV C_OpenSession(CK_SLOT_ID slot, CK_FLAGS flags, CK_VOID_PTR, CK_NOTIFY, CK_SESSION_HANDLE_PTR session)
{
    return guarded([&] { return emu().openSession(slot, flags, session); });
}

CK_RV C_CloseSession(CK_SESSION_HANDLE session)
{
    return guarded([&] { return emu().closeSession(session); });
}

CK_RV C_CloseAllSessions(CK_SLOT_ID slot)
{
    return guarded([&] { return emu().closeAllSessions(slot); });
}

CK_RV C_GetSessionInfo(CK_SESSION_HANDLE session, CK_SESSION_INFO_PTR info)
{
    return guarded([&] { return emu().getSessionInfo(session, info); });
}

CK_RV C_Login(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength)
{
    return guarded([&] { return emu().login(session, user, pin, pinLength); });
}

CK_RV C_Logout(CK_SESSION_HANDLE session)
{
    return guarded([&] { return emu().logout(session); });
}

CK_RV C_CreateObject(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count, CK_OBJECT_HANDLE_PTR object)
{
    return guarded([&] { return emu().createObject(session, tmpl, count, object); });
}

CK_RV C_DestroyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object)
{
    return guarded([&] { return emu().destroyObject(session, object); });
}

CK_RV C_GetObjectSize(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ULONG_PTR size)
{
    return guarded([&] { return emu().getObjectSize(session, object, size); });
}

// tmpl is an output too: by the standard, values go into the buffers it points to and lengths into
// its entries. The caller's array is therefore handed on itself; a copy made here would lose the
// lengths.
CK_RV C_GetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count)
{
    return guarded([&] { return emu().getAttributeValue(session, object, tmpl, count); });
}

CK_RV C_SetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count)
{
    return guarded([&] { return emu().setAttributeValue(session, object, tmpl, count); });
}

CK_RV C_FindObjectsInit(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count)
{
    return guarded([&] { return emu().findObjectsInit(session, tmpl, count); });
}

CK_RV C_FindObjects(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE_PTR objects, CK_ULONG max, CK_ULONG_PTR found)
{
    return guarded([&] { return emu().findObjects(session, objects, max, found); });
}

CK_RV C_FindObjectsFinal(CK_SESSION_HANDLE session)
{
    return guarded([&] { return emu().findObjectsFinal(session); });
}

// Mechanism and key are given here only. C_Sign, or C_SignUpdate with C_SignFinal, names just the
// session, so the choice has to be remembered behind the session handle between the calls.
CK_RV C_SignInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key)
{
    return guarded([&] { return emu().signInit(session, mechanism, key); });
}

// signatureLength is the buffer size on the way in and the signature size on the way out. By the
// PKCS#11 convention a null signature asks for the size alone, so the forwarder must not refuse
// it.
CK_RV C_Sign(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG dataLength, CK_BYTE_PTR signature,
             CK_ULONG_PTR signatureLength)
{
    return guarded([&] { return emu().sign(session, data, dataLength, signature, signatureLength); });
}

CK_RV C_SignUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG partLength)
{
    return guarded([&] { return emu().signUpdate(session, part, partLength); });
}

CK_RV C_SignFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR signature, CK_ULONG_PTR signatureLength)
{
    return guarded([&] { return emu().signFinal(session, signature, signatureLength); });
}

// Public comes before private in the templates and in the handles. Each public argument has the
// same type as its private counterpart, so a swap would still compile and give the caller each
// handle under the wrong name.
CK_RV C_GenerateKeyPair(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_ATTRIBUTE_PTR publicTemplate,
                        CK_ULONG publicCount, CK_ATTRIBUTE_PTR privateTemplate, CK_ULONG privateCount,
                        CK_OBJECT_HANDLE_PTR publicKey, CK_OBJECT_HANDLE_PTR privateKey)
{
    return guarded([&] {
        return emu().generateKeyPair(session, mechanism, publicTemplate, publicCount, privateTemplate, privateCount,
                                     publicKey, privateKey);
    });
}

CK_RV C_SeedRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR seed, CK_ULONG length)
{
    return guarded([&] { return emu().seedRandom(session, seed, length); });
}

CK_RV C_GenerateRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR out, CK_ULONG length)
{
    return guarded([&] { return emu().generateRandom(session, out, length); });
}

// A wait without CKF_DONT_BLOCK may keep the calling thread inside this forwarder until an event
// comes, so the guard around it must not hold a lock that other entry points need.
CK_RV C_WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR slot, CK_VOID_PTR reserved)
{
    return guarded([&] { return emu().waitForSlotEvent(flags, slot, reserved); });
}

// What the emulated tokens do not offer.
CK_RV C_GetOperationState(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG_PTR)
{
    // A constant answer that does not go through emu(): it is the same before C_Initialize, for
    // any handle, and with a fault stored under this name. Output parameters are left untouched.
    // The same holds for the stubs that follow.
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_SetOperationState(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_OBJECT_HANDLE, CK_OBJECT_HANDLE)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_CopyObject(CK_SESSION_HANDLE, CK_OBJECT_HANDLE, CK_ATTRIBUTE_PTR, CK_ULONG, CK_OBJECT_HANDLE_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_EncryptInit(CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_Encrypt(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_EncryptUpdate(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_EncryptFinal(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DecryptInit(CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_Decrypt(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DecryptUpdate(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DecryptFinal(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DigestInit(CK_SESSION_HANDLE, CK_MECHANISM_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_Digest(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DigestUpdate(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DigestKey(CK_SESSION_HANDLE, CK_OBJECT_HANDLE)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DigestFinal(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_SignRecoverInit(CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_SignRecover(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
// Signing is forwarded but verifying is not, so a signature from C_Sign has to be checked by other
// means, with the public key.
CK_RV C_VerifyInit(CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_Verify(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_VerifyUpdate(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_VerifyFinal(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_VerifyRecoverInit(CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_VerifyRecover(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DigestEncryptUpdate(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DecryptDigestUpdate(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_SignEncryptUpdate(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DecryptVerifyUpdate(CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_GenerateKey(CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_ATTRIBUTE_PTR, CK_ULONG, CK_OBJECT_HANDLE_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_WrapKey(CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE, CK_OBJECT_HANDLE, CK_BYTE_PTR, CK_ULONG_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_UnwrapKey(CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_ATTRIBUTE_PTR,
                  CK_ULONG, CK_OBJECT_HANDLE_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_DeriveKey(CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE, CK_ATTRIBUTE_PTR, CK_ULONG,
                  CK_OBJECT_HANDLE_PTR)
{
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_GetFunctionStatus(CK_SESSION_HANDLE)
{
    // This function and C_CancelFunction, left from the old parallel mode, answer with the code
    // the standard sets aside for them, so do not bring them in line with the stubs above.
    return CKR_FUNCTION_NOT_PARALLEL;
}
CK_RV C_CancelFunction(CK_SESSION_HANDLE)
{
    return CKR_FUNCTION_NOT_PARALLEL;
}

// A consumer that loads the library at run time gets the other functions through this one, so it
// has to work before C_Initialize and uses neither emu() nor guarded.
CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list)
{
    // Filled once, at the first call; C++ makes concurrent first calls wait for it. The table
    // lives until the process ends. Callers share it through the pointer they get, so they must
    // not free or alter it.
    static CK_FUNCTION_LIST functions = [] {
        // The braces set every pointer to null first. A function missing from the list below would
        // stay null and crash a consumer that calls it unchecked, which is why even the
        // unsupported functions have a stub and an entry.
        CK_FUNCTION_LIST f{};
        f.version = {2, 40};
// QZEMU_ENTRY(C_Login) becomes f.C_Login = C_Login, so an entry cannot land in the wrong member,
// and a signature that differs from the header fails to compile.
#define QZEMU_ENTRY(name) f.name = name
        QZEMU_ENTRY(C_Initialize);
        QZEMU_ENTRY(C_Finalize);
        QZEMU_ENTRY(C_GetInfo);
        QZEMU_ENTRY(C_GetFunctionList);
        QZEMU_ENTRY(C_GetSlotList);
        QZEMU_ENTRY(C_GetSlotInfo);
        QZEMU_ENTRY(C_GetTokenInfo);
        QZEMU_ENTRY(C_GetMechanismList);
        QZEMU_ENTRY(C_GetMechanismInfo);
        QZEMU_ENTRY(C_InitToken);
        QZEMU_ENTRY(C_InitPIN);
        QZEMU_ENTRY(C_SetPIN);
        QZEMU_ENTRY(C_OpenSession);
        QZEMU_ENTRY(C_CloseSession);
        QZEMU_ENTRY(C_CloseAllSessions);
        QZEMU_ENTRY(C_GetSessionInfo);
        QZEMU_ENTRY(C_GetOperationState);
        QZEMU_ENTRY(C_SetOperationState);
        QZEMU_ENTRY(C_Login);
        QZEMU_ENTRY(C_Logout);
        QZEMU_ENTRY(C_CreateObject);
        QZEMU_ENTRY(C_CopyObject);
        QZEMU_ENTRY(C_DestroyObject);
        QZEMU_ENTRY(C_GetObjectSize);
        QZEMU_ENTRY(C_GetAttributeValue);
        QZEMU_ENTRY(C_SetAttributeValue);
        QZEMU_ENTRY(C_FindObjectsInit);
        QZEMU_ENTRY(C_FindObjects);
        QZEMU_ENTRY(C_FindObjectsFinal);
        QZEMU_ENTRY(C_EncryptInit);
        QZEMU_ENTRY(C_Encrypt);
        QZEMU_ENTRY(C_EncryptUpdate);
        QZEMU_ENTRY(C_EncryptFinal);
        QZEMU_ENTRY(C_DecryptInit);
        QZEMU_ENTRY(C_Decrypt);
        QZEMU_ENTRY(C_DecryptUpdate);
        QZEMU_ENTRY(C_DecryptFinal);
        QZEMU_ENTRY(C_DigestInit);
        QZEMU_ENTRY(C_Digest);
        QZEMU_ENTRY(C_DigestUpdate);
        QZEMU_ENTRY(C_DigestKey);
        QZEMU_ENTRY(C_DigestFinal);
        QZEMU_ENTRY(C_SignInit);
        QZEMU_ENTRY(C_Sign);
        QZEMU_ENTRY(C_SignUpdate);
        QZEMU_ENTRY(C_SignFinal);
        QZEMU_ENTRY(C_SignRecoverInit);
        QZEMU_ENTRY(C_SignRecover);
        QZEMU_ENTRY(C_VerifyInit);
        QZEMU_ENTRY(C_Verify);
        QZEMU_ENTRY(C_VerifyUpdate);
        QZEMU_ENTRY(C_VerifyFinal);
        QZEMU_ENTRY(C_VerifyRecoverInit);
        QZEMU_ENTRY(C_VerifyRecover);
        QZEMU_ENTRY(C_DigestEncryptUpdate);
        QZEMU_ENTRY(C_DecryptDigestUpdate);
        QZEMU_ENTRY(C_SignEncryptUpdate);
        QZEMU_ENTRY(C_DecryptVerifyUpdate);
        QZEMU_ENTRY(C_GenerateKey);
        QZEMU_ENTRY(C_GenerateKeyPair);
        QZEMU_ENTRY(C_WrapKey);
        QZEMU_ENTRY(C_UnwrapKey);
        QZEMU_ENTRY(C_DeriveKey);
        QZEMU_ENTRY(C_SeedRandom);
        QZEMU_ENTRY(C_GenerateRandom);
        QZEMU_ENTRY(C_GetFunctionStatus);
        QZEMU_ENTRY(C_CancelFunction);
        QZEMU_ENTRY(C_WaitForSlotEvent);
#undef QZEMU_ENTRY
        return f;
    }();
    if (!list)
        return CKR_ARGUMENTS_BAD;
    *list = &functions;
    return CKR_OK;
}

} // extern "C"
