#include "token_model.h"

#include "qz_pkcs11_ext.h"

namespace qzemu {

namespace {

TokenModel rsaModel(const char* name, const char* number)
{
    TokenModel m;
    m.name = name;
    m.defaultModelNumber = number;
    m.keys = KeyKind::Rsa;
    m.counters = CounterKind::Pki;
    m.signMechanisms = {CKM_SHA256_RSA_PKCS, CKM_SHA1_RSA_PKCS, CKM_RSA_PKCS};
    m.hasComplexity = true;
    m.hasUnlock = true;
    return m;
}

TokenModel gostModel(const char* name, const char* number, KeyKind keys, CK_MECHANISM_TYPE mechanism)
{
    TokenModel m;
    m.name = name;
    m.defaultModelNumber = number;
    m.keys = keys;
    m.counters = CounterKind::Ct1;
    m.signMechanisms = {mechanism};
    m.hasKt2Init = true;
    // These kinds are formatted only through the vendor initialisation.
    m.hasStandardInit = false;
    m.minPin = 6;
    return m;
}

TokenModel storageModel(const char* name, const char* number, CounterKind counters)
{
    TokenModel m;
    m.name = name;
    m.defaultModelNumber = number;
    m.counters = counters;
    m.hasComplexity = true;
    m.minPin = counters == CounterKind::Ds ? 6 : 4;
    m.maxPin = counters == CounterKind::Ds ? 32 : 16;
    return m;
}

const std::vector<TokenModel>& models()
{
    static const std::vector<TokenModel> table = {
        rsaModel("Orvane Lumen", "QZ200"),
        rsaModel("PRO", "QZ209"),
        gostModel("Stellon GOST", "QZ201", KeyKind::Gost2001, CKM_GOSTR3410_WITH_GOSTR3411),
        gostModel("Orvane GOST 2.0", "QZ206", KeyKind::Gost2012_256,
                  CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256),
        storageModel("Orvane DS", "QZ030", CounterKind::Ds),
        storageModel("Orvane Flash2", "QZ210", CounterKind::None),
    };
    return table;
}

} // namespace

const TokenModel& tokenModel(const std::string& name)
{
    for (const TokenModel& m : models()) {
        if (m.name == name)
            return m;
    }
    static const TokenModel generic = [] {
        TokenModel m = storageModel("", "QZ600", CounterKind::None);
        m.hasComplexity = false;
        return m;
    }();
    return generic;
}

std::vector<std::string> knownModelNames()
{
    std::vector<std::string> names;
    for (const TokenModel& m : models())
        names.push_back(m.name);
    return names;
}

} // namespace qzemu
