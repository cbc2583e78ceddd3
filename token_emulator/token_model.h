// The token kinds the emulator can stand in for, keyed by the model field of
// the token information.
#pragma once

#include <p11-kit/pkcs11.h>

#include <string>
#include <vector>

namespace qzemu {

enum class KeyKind { None, Rsa, Gost2001, Gost2012_256 };
enum class CounterKind { None, Pki, Ct1, Ds };

struct TokenModel {
    std::string name;               // CK_TOKEN_INFO model field
    std::string defaultModelNumber; // reported by the reader properties
    KeyKind keys = KeyKind::None;
    CounterKind counters = CounterKind::None;
    std::vector<CK_MECHANISM_TYPE> signMechanisms;
    bool hasComplexity = false;     // QZ_PKI_GetComplexity / SetComplexity
    bool hasUnlock = false;         // QZ_PKI_UnlockUserPIN
    bool hasKt2Init = false;        // QZ_KT2_InitToken
    bool hasStandardInit = true;    // C_InitToken
    CK_ULONG minPin = 4;
    CK_ULONG maxPin = 32;
    CK_ULONG minRsaBits = 1024;
    CK_ULONG maxRsaBits = 2048;
};

// The model of that name, or the generic storage-only model ("others").
const TokenModel& tokenModel(const std::string& name);

// Names of the models with a behaviour of their own.
std::vector<std::string> knownModelNames();

} // namespace qzemu
