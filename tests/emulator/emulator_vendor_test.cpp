// The maker's calls: label, personalisation, PIN counters by token kind,
// GOST initialisation, unblocking and reader properties.
#include "emulator_fixture.h"

#include <cstring>

namespace {

// Adds typed lookup of the vendor functions to the emulator fixture. The tests prepare tokens
// through store first and then open a session or call init().
class VendorTest : public EmulatorTest {
protected:
    // F is named by the caller, usually as decltype of the declared prototype, so the looked-up
    // pointer has the header's signature. A missing name is recorded with EXPECT, because ASSERT
    // cannot be used in a function that returns a value; the null pointer is still returned.
    template <typename F>
    F call(const char* name)
    {
        F f = module().vendor<F>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
};

TEST_F(VendorTest, EveryVendorCallIsExported)
{
    for (const char* name : {"QZ_DV_WritePassword", "QZ_DV_ReadPassword", "QZ_SetLabel", "QZ_PKI_GetComplexity",
                             "QZ_PKI_SetComplexity", "QZ_KT2_InitToken", "QZ_PKI_UnlockUserPIN",
                             "QZ_PKI_ReadPinCounters", "QZ_CT1_ReadPinCounters", "QZ_DS_ReadPinCounters",
                             "QZ_GetReaderPropertiesEx", "createCSREx", "genCertEx", "freeBuffer"})
        EXPECT_NE(module().vendor<void*>(name), nullptr) << name;
}

TEST_F(VendorTest, SetLabelNeedsTheSecurityOfficerAndFitsThirtyTwoBytes)
{
    auto setLabel = call<decltype(&QZ_SetLabel)>("QZ_SetLabel");
    const CK_SLOT_ID slot = store->addToken();
    const CK_SESSION_HANDLE s = open(slot);
    // A token label is a fixed field of 32 bytes padded with blanks: 6 letters and 26 spaces.
    std::string padded = "Petrov" + std::string(26, ' ');
    auto bytes = reinterpret_cast<const CK_UTF8CHAR*>(padded.data());
    // The call takes a slot and no session, so the right to set the label comes from the login
    // state of the token. An open session alone is not enough; the same call passes once the
    // security officer has logged in.
    EXPECT_EQ(setLabel(slot, bytes, padded.size()), CKR_USER_NOT_LOGGED_IN);
    login(s, CKU_SO, kSoPin);
    ASSERT_EQ(setLabel(slot, bytes, padded.size()), CKR_OK);
    EXPECT_EQ(trimmed(tokenInfo(slot).label, 32), "Petrov");
    const std::string forty(40, 'L');
    EXPECT_EQ(setLabel(slot, reinterpret_cast<const CK_UTF8CHAR*>(forty.data()), forty.size()), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(setLabel(0x999, bytes, padded.size()), CKR_SLOT_ID_INVALID);
}

TEST_F(VendorTest, ComplexityByteNineSetsTheAttemptsOfTheNextFormat)
{
    auto get = call<decltype(&QZ_PKI_GetComplexity)>("QZ_PKI_GetComplexity");
    auto set = call<decltype(&QZ_PKI_SetComplexity)>("QZ_PKI_SetComplexity");
    auto counters = call<decltype(&QZ_PKI_ReadPinCounters)>("QZ_PKI_ReadPinCounters");
    const CK_SLOT_ID slot = store->addToken();
    init();
    QZ_PERSONALISATION_RECORD record{};
    ASSERT_EQ(get(slot, &record), CKR_OK);
    EXPECT_EQ(record.userPinAttempts, 10);

    QZ_PERSONALISATION_RECORD zeroed{};
    zeroed.userPinAttempts = 5;
    EXPECT_EQ(set(slot, &zeroed), CKR_ARGUMENTS_BAD); // not read from the token first
    // Written through the byte offset and not through userPinAttempts, so the published offset is
    // tested too: the 44 has to come back as the user limit after the format.
    reinterpret_cast<unsigned char*>(&record)[QZ_PERSONALISATION_PIN_ATTEMPTS_OFFSET] = 44;
    ASSERT_EQ(set(slot, &record), CKR_OK);

    QZ_PKI_PIN_COUNTERS c{};
    ASSERT_EQ(counters(slot, CKU_USER, &c), CKR_OK);
    EXPECT_EQ(c.limit, 10u); // applied only when the token is formatted
    std::string so = kSoPin;
    // C_InitToken takes no label length and reads exactly 32 bytes; the extra element is for the
    // terminating zero.
    char label[33] = "Formatted                       ";
    ASSERT_EQ(p11()->C_InitToken(slot, reinterpret_cast<CK_UTF8CHAR_PTR>(so.data()), so.size(),
                                 reinterpret_cast<CK_UTF8CHAR_PTR>(label)),
              CKR_OK);
    ASSERT_EQ(counters(slot, CKU_USER, &c), CKR_OK);
    EXPECT_EQ(c.limit, 44u);
    EXPECT_EQ(c.remaining, 44u);
    // The byte governs the user PIN alone: after the same format the security officer's limit is
    // still 10, not 44.
    ASSERT_EQ(counters(slot, CKU_SO, &c), CKR_OK);
    EXPECT_EQ(c.limit, 10u);
    EXPECT_EQ(counters(slot, 9, &c), CKR_USER_TYPE_INVALID);
}

TEST_F(VendorTest, CountersOfEachKindAreReadFromTheirRecord)
{
    auto pki = call<decltype(&QZ_PKI_ReadPinCounters)>("QZ_PKI_ReadPinCounters");
    auto ct1 = call<decltype(&QZ_CT1_ReadPinCounters)>("QZ_CT1_ReadPinCounters");
    auto ds = call<decltype(&QZ_DS_ReadPinCounters)>("QZ_DS_ReadPinCounters");
    const CK_SLOT_ID lumen = store->addToken();
    const CK_SLOT_ID gost = store->addToken({"--model", "Stellon GOST"});
    const CK_SLOT_ID dsSlot = store->addToken({"--model", "Orvane DS"});
    const CK_SLOT_ID flash = store->addToken({"--model", "Orvane Flash2"});
    // The pairs are remaining/limit, so the user has 3 of 8 attempts left and the officer 5 of 8.
    // The different remainders would expose a record that mixes up the two roles. The flash token
    // is left out, since none of the three calls reads its counters.
    for (CK_SLOT_ID slot : {lumen, gost, dsSlot})
        store->ctl({"set-pin-counters", "--slot-id", std::to_string(slot), "--user", "3/8", "--so", "5/8"});
    init();

    QZ_PKI_PIN_COUNTERS p{};
    ASSERT_EQ(pki(lumen, CKU_USER, &p), CKR_OK);
    EXPECT_EQ(p.remaining, 3u);
    EXPECT_EQ(p.limit, 8u);
    QZ_CT1_PIN_COUNTERS c{};
    ASSERT_EQ(ct1(gost, &c), CKR_OK);
    EXPECT_EQ(c.limit, 8u);
    EXPECT_EQ(c.userRemaining, 3u);
    EXPECT_EQ(c.soRemaining, 5u);
    QZ_DS_PIN_COUNTERS d{};
    ASSERT_EQ(ds(dsSlot, &d), CKR_OK);
    EXPECT_EQ(d.userLimit, 8u);
    EXPECT_EQ(d.userRemaining, 3u);
    EXPECT_EQ(d.soLimit, 8u);
    EXPECT_EQ(d.soRemaining, 5u);

    // A kind answers only its own call.
    EXPECT_EQ(pki(gost, CKU_USER, &p), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(ct1(lumen, &c), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(ds(lumen, &d), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(pki(flash, CKU_USER, &p), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(ct1(flash, &c), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(ds(flash, &d), CKR_FUNCTION_NOT_SUPPORTED);
    // The Lumen slot does support this call, so the error can only come from the null record.
    EXPECT_EQ(pki(lumen, CKU_USER, nullptr), CKR_ARGUMENTS_BAD);
}

TEST_F(VendorTest, Kt2InitialisesGostTokensOnly)
{
    auto kt2 = call<decltype(&QZ_KT2_InitToken)>("QZ_KT2_InitToken");
    const CK_SLOT_ID gost = store->addToken({"--model", "Orvane GOST 2.0"});
    const CK_SLOT_ID lumen = store->addToken();
    CK_SESSION_HANDLE s = open(gost);
    login(s, CKU_USER, kUserPin);
    // This object exists only to be erased: the empty search after initialisation proves that the
    // token's contents went away.
    create(s, profileTemplate("ivan", "WS1"));
    const std::string pin = "112233";
    const std::string label = "GOST token" + std::string(22, ' ');
    auto u8 = [](const std::string& t) { return reinterpret_cast<const CK_UTF8CHAR*>(t.data()); };
    // Initialisation is refused while a session is open on the token, so s has to be closed before
    // the next attempts.
    EXPECT_EQ(kt2(gost, u8(pin), pin.size(), u8(label)), CKR_SESSION_EXISTS);
    ASSERT_EQ(p11()->C_CloseSession(s), CKR_OK);
    // Same PIN buffer, but only its first 3 characters are offered, which is below the accepted
    // length.
    EXPECT_EQ(kt2(gost, u8(pin), 3, u8(label)), CKR_PIN_LEN_RANGE);
    ASSERT_EQ(kt2(gost, u8(pin), pin.size(), u8(label)), CKR_OK);
    EXPECT_EQ(trimmed(tokenInfo(gost).label, 32), "GOST token");
    s = open(gost);
    // The PIN passed to the call has become the user PIN, replacing kUserPin.
    login(s, CKU_USER, pin);
    // An empty template matches every object the session can see, private ones included after the
    // user login.
    EXPECT_TRUE(find(s, {}).empty());
    EXPECT_EQ(kt2(lumen, u8(pin), pin.size(), u8(label)), CKR_FUNCTION_NOT_SUPPORTED);

    std::string so = kSoPin;
    // The standard call is refused for this model even with the right officer PIN. Session s is
    // still open here, yet the expected answer is about the function and not about the session.
    EXPECT_EQ(p11()->C_InitToken(gost, reinterpret_cast<CK_UTF8CHAR_PTR>(so.data()), so.size(),
                                 reinterpret_cast<CK_UTF8CHAR_PTR>(const_cast<char*>(label.data()))),
              CKR_FUNCTION_NOT_SUPPORTED);
}

TEST_F(VendorTest, UnlockRestoresTheUserPinInASecurityOfficerSession)
{
    auto unlock = call<decltype(&QZ_PKI_UnlockUserPIN)>("QZ_PKI_UnlockUserPIN");
    const CK_SLOT_ID slot = store->addToken();
    const CK_SLOT_ID ds = store->addToken({"--model", "Orvane DS"});
    // No attempts left means the PIN is locked, so even the correct PIN fails below with
    // CKR_PIN_LOCKED.
    store->ctl({"set-pin-counters", "--slot-id", std::to_string(slot), "--user", "0"});
    const CK_SESSION_HANDLE s = open(slot);
    EXPECT_EQ(loginRv(s, CKU_USER, kUserPin), CKR_PIN_LOCKED);
    EXPECT_EQ(unlock(slot), CKR_USER_NOT_LOGGED_IN);
    login(s, CKU_SO, kSoPin);
    ASSERT_EQ(unlock(slot), CKR_OK);
    // PKCS#11 does not let the officer and the user be logged in to one token together, so the
    // officer leaves first. The user then logs in with the old PIN: unlocking restores the
    // attempts and keeps the PIN itself.
    ASSERT_EQ(p11()->C_Logout(s), CKR_OK);
    login(s, CKU_USER, kUserPin);
    EXPECT_EQ(unlock(ds), CKR_FUNCTION_NOT_SUPPORTED);
}

TEST_F(VendorTest, ReaderPropertiesGiveLengthsFirstThenTheStrings)
{
    auto properties = call<decltype(&QZ_GetReaderPropertiesEx)>("QZ_GetReaderPropertiesEx");
    const CK_SLOT_ID slot = store->addToken({"--model-number", "QZ209-XY", "--serial", "00A1B2C3D4E5F607",
                                             "--total-memory", "1048576"});
    init();
    CK_SLOT_INFO slotInfo{};
    ASSERT_EQ(p11()->C_GetSlotInfo(slot, &slotInfo), CKR_OK);
    std::string name(reinterpret_cast<char*>(slotInfo.slotDescription), 64);
    // The description is 64 bytes padded with blanks and has no terminator. Cutting at the first
    // double space drops the padding but keeps single spaces inside the name.
    name = name.substr(0, name.find("  "));

    QZ_READER_PROPERTIES record{};
    // The record is zeroed, so both string pointers are null and the call reports only the
    // lengths: 8 for "QZ209-XY" and 16 for the serial number.
    ASSERT_EQ(properties(name.c_str(), QZ_READER_BY_NAME, &record), CKR_OK);
    EXPECT_EQ(record.ulModelNumberLength, 8u);
    EXPECT_EQ(record.ulSerialNumberLength, 16u);
    EXPECT_EQ(record.totalMemory, 1048576u);
    std::string model(record.ulModelNumberLength, '\0');
    std::string serial(record.ulSerialNumberLength, '\0');
    record.pModelNumber = reinterpret_cast<CK_CHAR_PTR>(model.data());
    record.pSerialNumber = reinterpret_cast<CK_CHAR_PTR>(serial.data());
    ASSERT_EQ(properties(name.c_str(), QZ_READER_BY_NAME, &record), CKR_OK);
    EXPECT_EQ(model, "QZ209-XY");
    EXPECT_EQ(serial, trimmed(tokenInfo(slot).serialNumber, 16));

    // On input the length fields are the buffer capacities. With 4 offered for a serial of 16 the
    // call fails and writes the needed 16 back, so a caller can enlarge the buffer and retry.
    record.ulSerialNumberLength = 4;
    EXPECT_EQ(properties(name.c_str(), QZ_READER_BY_NAME, &record), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(record.ulSerialNumberLength, 16u);
    EXPECT_EQ(properties(name.c_str(), 0, &record), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(properties("No such reader", QZ_READER_BY_NAME, &record), CKR_SLOT_ID_INVALID);
    EXPECT_EQ(properties(nullptr, QZ_READER_BY_NAME, &record), CKR_ARGUMENTS_BAD);
}

// One token model with what it is expected to offer; complexity says whether QZ_PKI_GetComplexity
// works on it.
struct ModelCase {
    const char* model;
    CK_ULONG mechanisms; // count reported by C_GetMechanismList
    bool complexity;
};

class ModelTest : public VendorTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelTest, OffersTheMechanismsAndCallsOfItsKind)
{
    const ModelCase& c = GetParam();
    auto get = call<decltype(&QZ_PKI_GetComplexity)>("QZ_PKI_GetComplexity");
    const CK_SLOT_ID slot = store->addToken({"--model", c.model});
    init();
    EXPECT_EQ(trimmed(tokenInfo(slot).model, 16), c.model);
    CK_ULONG count = 0;
    // A null list asks only for the number of mechanisms.
    ASSERT_EQ(p11()->C_GetMechanismList(slot, nullptr, &count), CKR_OK);
    EXPECT_EQ(count, c.mechanisms);
    QZ_PERSONALISATION_RECORD record{};
    EXPECT_EQ(get(slot, &record), c.complexity ? CKR_OK : CKR_FUNCTION_NOT_SUPPORTED);
}

// The two expectations vary independently: "Orvane DS" has no mechanisms but a complexity record,
// "Stellon GOST" has 2 mechanisms and no record, and "Orvane WebKey" has neither.
INSTANTIATE_TEST_SUITE_P(Models, ModelTest,
                         ::testing::Values(ModelCase{"Orvane Lumen", 4, true}, ModelCase{"PRO", 4, true},
                                           ModelCase{"Stellon GOST", 2, false},
                                           ModelCase{"Orvane GOST 2.0", 2, false}, ModelCase{"Orvane DS", 0, true},
                                           ModelCase{"Orvane Flash2", 0, true}, ModelCase{"Orvane WebKey", 0, false}));

} // namespace
