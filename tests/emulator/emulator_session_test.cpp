// Library life cycle, slots, token information, sessions, login and PINs.
#include "emulator_fixture.h"

#include <cstring>

namespace {

// It adds nothing to the fixture and only gives these tests a suite of their own.
class SessionTest : public EmulatorTest {};

TEST_F(SessionTest, CallsBeforeInitialiseAndAfterFinaliseAreRefused)
{
    CK_ULONG count = 0;
    EXPECT_EQ(p11()->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_CRYPTOKI_NOT_INITIALIZED);
    init();
    EXPECT_EQ(p11()->C_Initialize(nullptr), CKR_CRYPTOKI_ALREADY_INITIALIZED);
    // The argument is reserved and must be null. The refused call leaves the library running,
    // which the successful finalise after it shows.
    EXPECT_EQ(p11()->C_Finalize(reinterpret_cast<void*>(1)), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(p11()->C_Finalize(nullptr), CKR_OK);
    initialized = false;
    EXPECT_EQ(p11()->C_Finalize(nullptr), CKR_CRYPTOKI_NOT_INITIALIZED);
    EXPECT_EQ(p11()->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_CRYPTOKI_NOT_INITIALIZED);

    CK_C_INITIALIZE_ARGS args{};
    // Any non-null pointer will do here; count is just at hand. The refused call must not leave
    // the library half started, or the next C_Initialize would say it was already initialised.
    args.pReserved = &count;
    EXPECT_EQ(p11()->C_Initialize(&args), CKR_ARGUMENTS_BAD);
    args.pReserved = nullptr;
    args.flags = CKF_OS_LOCKING_OK;
    EXPECT_EQ(p11()->C_Initialize(&args), CKR_OK);
    initialized = true;
}

TEST_F(SessionTest, NoStoreMeansNoReaders)
{
    // The variable is set before init(), so the library starts with a path where there is no
    // store.
    setenv("QZPKCS11_EMULATOR_STORE", (store->directory() + "-missing").c_str(), 1);
    init();
    // Starting at 7 shows that the zero was written by the call.
    CK_ULONG count = 7;
    EXPECT_EQ(p11()->C_GetSlotList(CK_FALSE, nullptr, &count), CKR_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(SessionTest, SlotListUsesConfiguredIdsAndTheTwoCallPattern)
{
    const CK_SLOT_ID first = store->addToken();
    store->ctl({"add-reader", "--slot-id", "5"}); // a reader without a token
    // The readers now cover each case: two with a token, one that never had any and one whose
    // token is absent. Asking for slots with a token must give 2, asking for all of them 4.
    const CK_SLOT_ID third = store->addToken({"--absent"});
    const CK_SLOT_ID fourth = store->addToken({"--model", "PRO"});
    EXPECT_EQ(first, 0x11u); // ids are not positions
    init();

    CK_ULONG count = 0;
    ASSERT_EQ(p11()->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
    ASSERT_EQ(count, 2u);
    // There is room for one id where two are needed. The call fails but writes the needed size
    // back, so the caller can resize and ask again.
    std::vector<CK_SLOT_ID> slots(1);
    CK_ULONG small = 1;
    EXPECT_EQ(p11()->C_GetSlotList(CK_TRUE, slots.data(), &small), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(small, 2u);
    slots.resize(2);
    // Here count still holds 2 from the first query and serves as the size of the buffer.
    ASSERT_EQ(p11()->C_GetSlotList(CK_TRUE, slots.data(), &count), CKR_OK);
    EXPECT_EQ(slots, (std::vector<CK_SLOT_ID>{first, fourth}));

    ASSERT_EQ(p11()->C_GetSlotList(CK_FALSE, nullptr, &count), CKR_OK);
    EXPECT_EQ(count, 4u);

    CK_TOKEN_INFO info{};
    EXPECT_EQ(p11()->C_GetTokenInfo(third, &info), CKR_TOKEN_NOT_PRESENT);
    EXPECT_EQ(p11()->C_GetTokenInfo(5, &info), CKR_TOKEN_NOT_PRESENT);
    // A slot that isn't configured is an invalid id, unlike a configured reader that has no token
    // in it.
    EXPECT_EQ(p11()->C_GetTokenInfo(0, &info), CKR_SLOT_ID_INVALID);
    EXPECT_EQ(p11()->C_GetSlotList(CK_TRUE, nullptr, nullptr), CKR_ARGUMENTS_BAD);
}

TEST_F(SessionTest, SlotAndTokenFieldsAreBlankPadded)
{
    const CK_SLOT_ID slot = store->addToken({"--label", "Ivanov", "--serial", "0A1B2C3D4E5F6071",
                                             "--total-memory", "1048576", "--used-memory", "524288"});
    init();
    CK_SLOT_INFO slotInfo{};
    ASSERT_EQ(p11()->C_GetSlotInfo(slot, &slotInfo), CKR_OK);
    // These fields have a fixed width and no terminating NUL, so the length has to be given when a
    // string is made from them. The name takes 23 of the 64 characters and blanks fill the other
    // 41.
    const std::string description(reinterpret_cast<char*>(slotInfo.slotDescription), 64);
    EXPECT_EQ(description, "Pellmar Orvane Reader 0" + std::string(64 - 23, ' '));
    EXPECT_TRUE(slotInfo.flags & CKF_TOKEN_PRESENT);
    EXPECT_TRUE(slotInfo.flags & CKF_REMOVABLE_DEVICE);

    const CK_TOKEN_INFO info = tokenInfo(slot);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.label), 32), "Ivanov" + std::string(26, ' '));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.manufacturerID), 32),
              "Pellmar Labs" + std::string(20, ' '));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.model), 16), "Orvane Lumen    ");
    // The serial number fills its 16 characters exactly, so there is no padding to expect.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.serialNumber), 16), "0A1B2C3D4E5F6071");
    EXPECT_EQ(info.ulTotalPublicMemory, 1048576u);
    // Free memory is the total less what is used: 1048576 - 524288 = 524288.
    EXPECT_EQ(info.ulFreePublicMemory, 524288u);
    EXPECT_TRUE(info.flags & CKF_TOKEN_INITIALIZED);
    EXPECT_TRUE(info.flags & CKF_USER_PIN_INITIALIZED);
    EXPECT_TRUE(info.flags & CKF_LOGIN_REQUIRED);
}

TEST_F(SessionTest, SessionsNeedTheSerialFlagAndCountAgainstALimit)
{
    const CK_SLOT_ID slot = store->addToken();
    init();
    CK_SESSION_HANDLE s = 0;
    EXPECT_EQ(p11()->C_OpenSession(slot, CKF_RW_SESSION, nullptr, nullptr, &s), CKR_SESSION_PARALLEL_NOT_SUPPORTED);
    EXPECT_EQ(p11()->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, nullptr), CKR_ARGUMENTS_BAD);
    std::vector<CK_SESSION_HANDLE> sessions;
    // The limit is read from the token information, so the test follows whatever the library
    // allows.
    for (CK_ULONG i = 0; i < tokenInfo(slot).ulMaxSessionCount; ++i)
        sessions.push_back(open(slot));
    EXPECT_EQ(p11()->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &s), CKR_SESSION_COUNT);
    // The refused call must not be counted as an open session.
    EXPECT_EQ(tokenInfo(slot).ulSessionCount, sessions.size());
    EXPECT_EQ(p11()->C_CloseSession(sessions.back()), CKR_OK);
    // A handle is good for one close, after which it is invalid. It is taken off the list only
    // then, because both calls need it.
    EXPECT_EQ(p11()->C_CloseSession(sessions.back()), CKR_SESSION_HANDLE_INVALID);
    sessions.pop_back();
    EXPECT_EQ(p11()->C_CloseAllSessions(slot), CKR_OK);
    EXPECT_EQ(tokenInfo(slot).ulSessionCount, 0u);
}

TEST_F(SessionTest, SessionStateFollowsLoginAndTheLastCloseLogsOut)
{
    const CK_SLOT_ID slot = store->addToken();
    const CK_SESSION_HANDLE ro = open(slot, false);
    const CK_SESSION_HANDLE rw = open(slot, true);
    CK_SESSION_INFO info{};
    ASSERT_EQ(p11()->C_GetSessionInfo(ro, &info), CKR_OK);
    EXPECT_EQ(info.state, CKS_RO_PUBLIC_SESSION);
    EXPECT_EQ(info.slotID, slot);

    // The security officer can't log in while a read-only session is open, even when the call is
    // made on a read-write one.
    EXPECT_EQ(loginRv(rw, CKU_SO, kSoPin), CKR_SESSION_READ_ONLY_EXISTS);
    login(rw, CKU_USER, kUserPin);
    ASSERT_EQ(p11()->C_GetSessionInfo(ro, &info), CKR_OK);
    EXPECT_EQ(info.state, CKS_RO_USER_FUNCTIONS); // login is shared by the application's sessions
    EXPECT_EQ(loginRv(ro, CKU_USER, kUserPin), CKR_USER_ALREADY_LOGGED_IN);
    // Both reasons to refuse hold here, an open read-only session and a user already logged in,
    // and the first one wins. Once that session is closed, the same login below reports the other
    // reason.
    EXPECT_EQ(loginRv(ro, CKU_SO, kSoPin), CKR_SESSION_READ_ONLY_EXISTS);
    EXPECT_EQ(loginRv(rw, CKU_CONTEXT_SPECIFIC, kSoPin), CKR_USER_TYPE_INVALID);
    EXPECT_EQ(loginRv(ro, 7, kSoPin), CKR_USER_TYPE_INVALID);

    EXPECT_EQ(p11()->C_CloseSession(ro), CKR_OK);
    EXPECT_EQ(loginRv(rw, CKU_SO, kSoPin), CKR_USER_ANOTHER_ALREADY_LOGGED_IN);
    // The refused login of the security officer leaves the user logged in.
    ASSERT_EQ(p11()->C_GetSessionInfo(rw, &info), CKR_OK);
    EXPECT_EQ(info.state, CKS_RW_USER_FUNCTIONS);
    EXPECT_EQ(p11()->C_CloseSession(rw), CKR_OK);

    // Closing the last session ended the login, so a new session starts out public and has nothing
    // to log out of.
    const CK_SESSION_HANDLE again = open(slot);
    ASSERT_EQ(p11()->C_GetSessionInfo(again, &info), CKR_OK);
    EXPECT_EQ(info.state, CKS_RW_PUBLIC_SESSION);
    EXPECT_EQ(p11()->C_Logout(again), CKR_USER_NOT_LOGGED_IN);
    login(again, CKU_SO, kSoPin);
    ASSERT_EQ(p11()->C_GetSessionInfo(again, &info), CKR_OK);
    EXPECT_EQ(info.state, CKS_RW_SO_FUNCTIONS);
    CK_SESSION_HANDLE ro2 = 0;
    // The same rule from the other side: while the security officer is logged in, no read-only
    // session can be opened.
    EXPECT_EQ(p11()->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &ro2),
              CKR_SESSION_READ_WRITE_SO_EXISTS);
    EXPECT_EQ(p11()->C_Logout(again), CKR_OK);
}

TEST_F(SessionTest, WrongPinCountsDownOnTheTokenLocksAndSuccessResets)
{
    const CK_SLOT_ID slot = store->addToken({"--pin-attempts", "3"});
    const CK_SESSION_HANDLE s = open(slot);
    EXPECT_EQ(loginRv(s, CKU_USER, "00000000"), CKR_PIN_INCORRECT);
    EXPECT_TRUE(tokenInfo(slot).flags & CKF_USER_PIN_COUNT_LOW);
    // The dump comes from the control tool, so the lowered counter is kept in the store and not
    // just in this process.
    EXPECT_NE(store->ctl({"dump"}).find("user-counter=2/3"), std::string::npos);
    login(s, CKU_USER, kUserPin);
    EXPECT_FALSE(tokenInfo(slot).flags & CKF_USER_PIN_COUNT_LOW);
    // Without a logout the next attempts would be told that the user is already logged in, and
    // would not test the PIN.
    ASSERT_EQ(p11()->C_Logout(s), CKR_OK);

    // A PIN that is too short counts as a wrong one at login. From 3 attempts this leaves 2, the
    // next leaves 1 and raises the final-try flag, and the one after that leaves 0 and locks the
    // PIN.
    EXPECT_EQ(loginRv(s, CKU_USER, "0"), CKR_PIN_INCORRECT);
    EXPECT_EQ(loginRv(s, CKU_USER, "00000000"), CKR_PIN_INCORRECT);
    EXPECT_TRUE(tokenInfo(slot).flags & CKF_USER_PIN_FINAL_TRY);
    // The attempt that locks the PIN still reports a wrong PIN. From the next call on even the
    // right one is answered with CKR_PIN_LOCKED.
    EXPECT_EQ(loginRv(s, CKU_USER, "00000000"), CKR_PIN_INCORRECT);
    EXPECT_TRUE(tokenInfo(slot).flags & CKF_USER_PIN_LOCKED);
    EXPECT_EQ(loginRv(s, CKU_USER, kUserPin), CKR_PIN_LOCKED);
    // A null PIN with a length is a bad argument, and that is reported before the lock.
    EXPECT_EQ(p11()->C_Login(s, CKU_USER, nullptr, 4), CKR_ARGUMENTS_BAD);
}

TEST_F(SessionTest, UserPinNotInitialisedUntilTheSecurityOfficerSetsIt)
{
    const CK_SLOT_ID slot = store->addToken({"--no-user-pin"});
    const CK_SESSION_HANDLE s = open(slot);
    EXPECT_FALSE(tokenInfo(slot).flags & CKF_USER_PIN_INITIALIZED);
    EXPECT_EQ(loginRv(s, CKU_USER, kUserPin), CKR_USER_PIN_NOT_INITIALIZED);
    std::string pin = "246813";
    // This points into the buffer of pin, so the string must stay unchanged until the last call
    // that uses it.
    auto raw = reinterpret_cast<CK_UTF8CHAR_PTR>(pin.data());
    // Setting the user's first PIN takes a login as security officer, which is why the same call
    // succeeds only further down.
    EXPECT_EQ(p11()->C_InitPIN(s, raw, pin.size()), CKR_USER_NOT_LOGGED_IN);
    login(s, CKU_SO, kSoPin);
    std::string shortPin = "12";
    EXPECT_EQ(p11()->C_InitPIN(s, reinterpret_cast<CK_UTF8CHAR_PTR>(shortPin.data()), shortPin.size()),
              CKR_PIN_LEN_RANGE);
    EXPECT_EQ(p11()->C_InitPIN(s, raw, pin.size()), CKR_OK);
    ASSERT_EQ(p11()->C_Logout(s), CKR_OK);
    login(s, CKU_USER, pin);
}

TEST_F(SessionTest, SetPinChangesTheLoggedInUsersPin)
{
    const CK_SLOT_ID slot = store->addToken();
    const CK_SESSION_HANDLE s = open(slot);
    std::string oldPin = kUserPin, newPin = "11223344", wrong = "99999999";
    auto u8 = [](std::string& p) { return reinterpret_cast<CK_UTF8CHAR_PTR>(p.data()); };
    const CK_SESSION_HANDLE ro = open(slot, false);
    // Changing a PIN writes to the token, so a read-only session is refused although the old PIN
    // is right.
    EXPECT_EQ(p11()->C_SetPIN(ro, u8(oldPin), oldPin.size(), u8(newPin), newPin.size()), CKR_SESSION_READ_ONLY);
    EXPECT_EQ(p11()->C_CloseSession(ro), CKR_OK);
    login(s, CKU_USER, kUserPin);
    // Being logged in doesn't replace the old PIN; it is checked again.
    EXPECT_EQ(p11()->C_SetPIN(s, u8(wrong), wrong.size(), u8(newPin), newPin.size()), CKR_PIN_INCORRECT);
    // The length of 2 passes only the first two characters of the new PIN. The old one is right,
    // so the refusal is about the length alone.
    EXPECT_EQ(p11()->C_SetPIN(s, u8(oldPin), oldPin.size(), u8(newPin), 2), CKR_PIN_LEN_RANGE);
    EXPECT_EQ(p11()->C_SetPIN(s, u8(oldPin), oldPin.size(), u8(newPin), newPin.size()), CKR_OK);
    ASSERT_EQ(p11()->C_Logout(s), CKR_OK);
    EXPECT_EQ(loginRv(s, CKU_USER, kUserPin), CKR_PIN_INCORRECT);
    login(s, CKU_USER, newPin);
    ASSERT_EQ(p11()->C_Logout(s), CKR_OK);

    // The same call changes the PIN of whoever is logged in, here the security officer's.
    login(s, CKU_SO, kSoPin);
    std::string so = kSoPin, newSo = "55667788";
    EXPECT_EQ(p11()->C_SetPIN(s, u8(so), so.size(), u8(newSo), newSo.size()), CKR_OK);
    EXPECT_NE(store->ctl({"dump"}).find("so-pin=\"55667788\""), std::string::npos);
}

TEST_F(SessionTest, InitTokenChecksTheSoPinWipesObjectsAndClearsTheUserPin)
{
    const CK_SLOT_ID slot = store->addToken();
    CK_SESSION_HANDLE s = open(slot);
    login(s, CKU_USER, kUserPin);
    create(s, profileTemplate("ivan", "WS1"));
    std::string so = kSoPin, wrong = "00000000";
    // The label is a field of 32 characters padded with blanks; the 33rd byte only holds the
    // terminator of the literal.
    char label[33] = "New label                       ";
    auto u8 = [](std::string& p) { return reinterpret_cast<CK_UTF8CHAR_PTR>(p.data()); };
    // One open session is enough to refuse, even with the right PIN, so it has to be closed first.
    EXPECT_EQ(p11()->C_InitToken(slot, u8(so), so.size(), reinterpret_cast<CK_UTF8CHAR_PTR>(label)),
              CKR_SESSION_EXISTS);
    ASSERT_EQ(p11()->C_CloseSession(s), CKR_OK);
    // This failure lowers the security officer's counter. Without it the check of the low-count
    // flag below would prove nothing.
    EXPECT_EQ(p11()->C_InitToken(slot, u8(wrong), wrong.size(), reinterpret_cast<CK_UTF8CHAR_PTR>(label)),
              CKR_PIN_INCORRECT);
    EXPECT_EQ(p11()->C_InitToken(slot, u8(so), so.size(), nullptr), CKR_ARGUMENTS_BAD);
    ASSERT_EQ(p11()->C_InitToken(slot, u8(so), so.size(), reinterpret_cast<CK_UTF8CHAR_PTR>(label)), CKR_OK);
    const CK_TOKEN_INFO info = tokenInfo(slot);
    EXPECT_EQ(trimmed(info.label, 32), "New label");
    EXPECT_FALSE(info.flags & CKF_USER_PIN_INITIALIZED);
    EXPECT_FALSE(info.flags & CKF_SO_PIN_COUNT_LOW); // the success reset the failure
    s = open(slot);
    EXPECT_EQ(loginRv(s, CKU_USER, kUserPin), CKR_USER_PIN_NOT_INITIALIZED);
    // The user has no PIN any more, so the search for leftover objects is made as security
    // officer.
    login(s, CKU_SO, kSoPin);
    EXPECT_TRUE(find(s, {}).empty());
}

TEST_F(SessionTest, AnUninitialisedTokenTakesItsFirstSoPin)
{
    const CK_SLOT_ID slot = store->addToken({"--uninitialized"});
    init();
    EXPECT_FALSE(tokenInfo(slot).flags & CKF_TOKEN_INITIALIZED);
    CK_SESSION_HANDLE s = 0;
    // A token that isn't initialised shows in its slot but takes no sessions, so C_InitToken has
    // to come first.
    EXPECT_EQ(p11()->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &s), CKR_TOKEN_NOT_RECOGNIZED);
    std::string so = "13572468";
    char label[33] = "Fresh                           ";
    // There is no earlier PIN to compare with, so the one given here becomes the security
    // officer's, as the login at the end shows.
    ASSERT_EQ(p11()->C_InitToken(slot, reinterpret_cast<CK_UTF8CHAR_PTR>(so.data()), so.size(),
                                 reinterpret_cast<CK_UTF8CHAR_PTR>(label)),
              CKR_OK);
    EXPECT_TRUE(tokenInfo(slot).flags & CKF_TOKEN_INITIALIZED);
    s = open(slot);
    login(s, CKU_SO, so);
}

} // namespace
