// What several processes and threads see of one store: writes, removal,
// slot events, fork, injected faults and a damaged store.
#include "emulator_fixture.h"
#include "qzemu_call_hook.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The helpers here are static and keep no state, so a test may call them at any point, from
// lambdas too.
class ProcessTest : public EmulatorTest {
protected:
    // Runs body in a forked child; the child's exit status is body's result.
    static int inChild(const std::function<int()>& body)
    {
        // The child works on a copy of the parent's memory: body can read the captured locals, but
        // what it writes to them is lost, and the exit status is the one result that comes back.
        // Leaving through _exit keeps the child from running the rest of the test, the fixture's
        // teardown and the exit handlers it inherited.
        const pid_t pid = fork();
        if (pid == 0)
            _exit(body());
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal has no exit status, so it is reported as 100, a value none of
        // the bodies below return. A crash therefore can't pass for success or for one of their
        // numbered failures.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }

    static std::string toHexText(const std::string& text)
    {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        // Taking each byte as unsigned keeps the index within 0 to 15 for bytes of 0x80 and up.
        // The text "ivan" becomes "6976616e".
        for (unsigned char c : text) {
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
        return out;
    }

    static std::string fileText(const std::string& path)
    {
        // Binary mode keeps each byte as stored, which the size and prefix comparisons in the
        // tests rely on. A file that can't be opened gives an empty string, the same as an empty
        // file.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(ProcessTest, ASecondProcessSeesTheFirstProcessesWritesAtOnce)
{
    const CK_SLOT_ID slot = store->addToken();
    const CK_SESSION_HANDLE s = open(slot);
    login(s, CKU_USER, kUserPin);
    // The parent looks once before the child writes. The search after the child must then notice
    // the change, not answer from what this one read.
    EXPECT_TRUE(find(s, {Attr::ulong(CKA_CLASS, CKO_DV_PROFILE)}).empty());

    // The child is a process of its own: after fork it must initialise anew.
    const int child = inChild([&] {
        CK_ULONG count = 0;
        // The child inherits the memory of an initialised library, yet the library must notice the
        // new process and refuse calls until C_Initialize. Each failing step returns its own
        // number, so the status in the parent's assertion tells which one broke.
        if (p11()->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_CRYPTOKI_NOT_INITIALIZED)
            return 1;
        if (p11()->C_Initialize(nullptr) != CKR_OK)
            return 2;
        CK_SESSION_HANDLE cs = 0;
        if (p11()->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &cs) != CKR_OK)
            return 3;
        // C_Login takes a pointer to non-const characters, so the PIN is copied into a string that
        // may be written to.
        std::string pin = kUserPin;
        if (p11()->C_Login(cs, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(pin.data()), pin.size()) != CKR_OK)
            return 4;
        std::vector<Attr> t = profileTemplate("petr", "WS2");
        std::vector<CK_ATTRIBUTE> raw = rawTemplate(t);
        CK_OBJECT_HANDLE h = 0;
        if (p11()->C_CreateObject(cs, raw.data(), raw.size(), &h) != CKR_OK)
            return 5;
        p11()->C_Finalize(nullptr);
        return 0;
    });
    ASSERT_EQ(child, 0);
    const std::vector<CK_OBJECT_HANDLE> seen = find(s, {Attr::ulong(CKA_CLASS, CKO_DV_PROFILE)});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(attribute(s, seen[0], CKA_DV_USER_NAME), "petr");
    // The parent's own state survived the child.
    CK_SESSION_INFO info{};
    // The child logged in and finalised in its own copy of the library. Neither may reach the
    // parent, whose session must still be open and logged in.
    ASSERT_EQ(p11()->C_GetSessionInfo(s, &info), CKR_OK);
    EXPECT_EQ(info.state, CKS_RW_USER_FUNCTIONS);
}

TEST_F(ProcessTest, StoreFilesAreWrittenPrivately)
{
    const CK_SLOT_ID slot = store->addToken();
    const CK_SESSION_HANDLE s = open(slot);
    login(s, CKU_USER, kUserPin);
    create(s, profileTemplate("ivan", "WS1"));
    // The object is created first, so the modes are checked after a change has been written. The
    // mask drops the file type bits; 0600 then means read and write for the owner and nothing for
    // group or others.
    for (const char* name : {"/state", "/lock"}) {
        struct stat st {};
        ASSERT_EQ(stat((store->directory() + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(ProcessTest, APulledTokenEndsItsSessionsAndRaisesOneEventPerChange)
{
    const CK_SLOT_ID first = store->addToken();
    const CK_SLOT_ID second = store->addToken();
    const CK_SESSION_HANDLE s = open(first);
    login(s, CKU_USER, kUserPin);
    CK_SLOT_ID event = 0;
    // Tokens that were there from the start are no events. This poll sets the baseline, so the
    // event found further down can only come from the removal.
    EXPECT_EQ(p11()->C_WaitForSlotEvent(CKF_DONT_BLOCK, &event, nullptr), CKR_NO_EVENT);

    store->ctl({"remove", "--slot-id", std::to_string(first)});
    CK_ULONG count = 0;
    // The removal was made by the control tool, outside this process, so the library must learn of
    // it from the store. Calls on the dead session fail, while the slot list still works and
    // counts the one token left.
    EXPECT_EQ(p11()->C_FindObjectsInit(s, nullptr, 0), CKR_DEVICE_REMOVED);
    EXPECT_EQ(p11()->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(p11()->C_WaitForSlotEvent(CKF_DONT_BLOCK, &event, nullptr), CKR_OK);
    EXPECT_EQ(event, first);
    // Reporting an event uses it up: one removal gives one event, and the next poll finds nothing.
    EXPECT_EQ(p11()->C_WaitForSlotEvent(CKF_DONT_BLOCK, &event, nullptr), CKR_NO_EVENT);

    store->ctl({"insert", "--slot-id", std::to_string(first)});
    store->ctl({"remove", "--slot-id", std::to_string(second)});
    // Two changes on different slots stay two events. The comparison is ordered, so the slot of
    // the inserted token must be reported before the slot of the removed one.
    std::vector<CK_SLOT_ID> events(2);
    ASSERT_EQ(p11()->C_WaitForSlotEvent(CKF_DONT_BLOCK, &events[0], nullptr), CKR_OK);
    ASSERT_EQ(p11()->C_WaitForSlotEvent(CKF_DONT_BLOCK, &events[1], nullptr), CKR_OK);
    EXPECT_EQ(events, (std::vector<CK_SLOT_ID>{first, second}));
    // The old session stays dead even with the token back.
    EXPECT_EQ(p11()->C_GetSessionInfo(s, nullptr), CKR_DEVICE_REMOVED);
    // Even closing the old session reports the removal, so a caller can't count on CKR_OK when it
    // cleans up after a pulled token.
    EXPECT_EQ(p11()->C_CloseSession(s), CKR_DEVICE_REMOVED);
    const CK_SESSION_HANDLE fresh = open(first);
    CK_SESSION_INFO info{};
    ASSERT_EQ(p11()->C_GetSessionInfo(fresh, &info), CKR_OK);
    EXPECT_EQ(info.state, CKS_RW_PUBLIC_SESSION); // the login went with the token
}

// Counts, through the library's call hook, the blocking waits for a slot
// event that found none and went on waiting.
class BlockedWaits {
public:
    // The hook setter is looked up by name and may be null, in which case no hook is set and
    // hooked() tells the test so. The library is handed the address of this object and calls back
    // into it until the destructor runs.
    explicit BlockedWaits(const Pkcs11Module& module)
        : set_(module.vendor<decltype(&qzemu_set_call_hook)>("qzemu_set_call_hook"))
    {
        if (set_)
            set_(&BlockedWaits::hook, this);
    }
    // Without this the library would go on calling a hook whose object is gone.
    ~BlockedWaits()
    {
        if (set_)
            set_(nullptr, nullptr);
    }
    // The library holds the address of one object. A copy would not be the one counted on, and its
    // destructor would take the hook away from the original.
    BlockedWaits(const BlockedWaits&) = delete;
    BlockedWaits& operator=(const BlockedWaits&) = delete;

    bool hooked() const { return set_ != nullptr; }
    int count() const { return count_.load(); }
    // Waits, a generous while at most, until a wait has blocked after the
    // given count was read.
    bool blockedSince(int seen) const
    {
        // The loop ends when the count is above seen: with seen at 0 it takes one blocked wait to
        // return true. The steady clock keeps the 30 seconds right if the system time is changed
        // meanwhile.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (count_.load() <= seen) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    // A static function fits the plain function pointer the library takes; self is the pointer
    // given in the constructor. Calls reported for other functions are ignored.
    static void hook(const char* function, void* self)
    {
        if (std::strcmp(function, QZEMU_HOOK_WAIT_BLOCKED) == 0)
            ++static_cast<BlockedWaits*>(self)->count_;
    }

    decltype(&qzemu_set_call_hook) set_;
    // Atomic because the test's thread polls it while the call hook may raise it from a waiting
    // thread.
    std::atomic<int> count_{0};
};

TEST_F(ProcessTest, BlockingWaitReturnsOnAnEventAndOnFinalize)
{
    const CK_SLOT_ID slot = store->addToken();
    init();
    const BlockedWaits blocked(module());
    ASSERT_TRUE(blocked.hooked());
    CK_SLOT_ID event = 0;
    // Starting from an error means that a later CKR_OK must have come from the call itself.
    CK_RV rv = CKR_GENERAL_ERROR;
    // The count has to be read before the thread starts. If the wait blocked first, its step would
    // already be in seen and blockedSince would run into its time limit.
    int seen = blocked.count();
    std::thread waiter([&] { rv = p11()->C_WaitForSlotEvent(0, &event, nullptr); });
    // The result is kept and asserted only after join: a failed ASSERT here would leave the test
    // with a joinable thread, which ends the whole process. The removal below is made in either
    // case, so that the waiter can return.
    const bool firstBlocked = blocked.blockedSince(seen);
    store->ctl({"remove", "--slot-id", std::to_string(slot)});
    waiter.join();
    ASSERT_TRUE(firstBlocked) << "the wait returned before the event";
    EXPECT_EQ(rv, CKR_OK);
    EXPECT_EQ(event, slot);

    seen = blocked.count();
    std::thread second([&] { rv = p11()->C_WaitForSlotEvent(0, &event, nullptr); });
    // EXPECT lets the test go on to C_Finalize and join even when this fails, for the same reason
    // as above.
    const bool secondBlocked = blocked.blockedSince(seen);
    EXPECT_TRUE(secondBlocked) << "the wait returned before the library was finalised";
    // The library is finalised while another thread is still inside one of its calls. That call
    // must wake up and return CKR_CRYPTOKI_NOT_INITIALIZED. Reading rv only after join keeps the
    // two threads from racing on it.
    EXPECT_EQ(p11()->C_Finalize(nullptr), CKR_OK);
    initialized = false;
    second.join();
    EXPECT_EQ(rv, CKR_CRYPTOKI_NOT_INITIALIZED);
}

TEST_F(ProcessTest, InjectedFaultsSkipStrikeAndExpireAcrossProcesses)
{
    const CK_SLOT_ID slot = store->addToken();
    const CK_SLOT_ID other = store->addToken();
    // With skip 1 and times 2, the call on the other slot uses up nothing, the first call on this
    // slot passes, the second fails, the child's call is the second strike, and the call after
    // that passes again.
    store->ctl({"add-fault", "--function", "C_GetTokenInfo", "--rv", "0x30", "--slot-id", std::to_string(slot),
                "--skip", "1", "--times", "2"});
    init();
    CK_TOKEN_INFO info{};
    EXPECT_EQ(p11()->C_GetTokenInfo(other, &info), CKR_OK); // another slot
    EXPECT_EQ(p11()->C_GetTokenInfo(slot, &info), CKR_OK);  // skipped
    EXPECT_EQ(p11()->C_GetTokenInfo(slot, &info), CKR_DEVICE_ERROR);
    // The strike made in the child must count for the parent too, so the counters can't live in
    // one process's memory.
    EXPECT_EQ(inChild([&] {
                  CK_TOKEN_INFO childInfo{};
                  p11()->C_Initialize(nullptr);
                  return p11()->C_GetTokenInfo(slot, &childInfo) == CKR_DEVICE_ERROR ? 0 : 1;
              }),
              0);
    EXPECT_EQ(p11()->C_GetTokenInfo(slot, &info), CKR_OK); // used up
    // A fault with no strikes left is dropped from the store, not kept with a count of zero.
    EXPECT_EQ(store->ctl({"list"}).find("fault"), std::string::npos);

    // Without a slot, a skip or a number of times, the fault strikes from the first call and keeps
    // striking until it is cleared.
    store->ctl({"add-fault", "--function", "QZ_DV_ReadPassword", "--rv", "0x5"});
    const CK_SESSION_HANDLE s = open(slot);
    auto read = module().vendor<decltype(&QZ_DV_ReadPassword)>("QZ_DV_ReadPassword");
    CK_ULONG length = 0;
    EXPECT_EQ(read(s, 1, nullptr, &length), CKR_GENERAL_ERROR);
    EXPECT_EQ(read(s, 1, nullptr, &length), CKR_GENERAL_ERROR);
    store->ctl({"clear-faults"});
    // With the fault gone the call gives its real answer, since nobody has logged in on this
    // token.
    EXPECT_EQ(read(s, 1, nullptr, &length), CKR_USER_NOT_LOGGED_IN);
}

TEST_F(ProcessTest, ADamagedStoreGivesGeneralErrorAndStaysUntouched)
{
    const CK_SLOT_ID slot = store->addToken();
    const CK_SESSION_HANDLE s = open(slot);
    const std::string path = store->directory() + "/state";
    std::string text = fileText(path);
    text.resize(text.size() / 2);
    {
        // The inner block closes the stream, so the bytes are in the file before the library reads
        // it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    CK_ULONG count = 0;
    EXPECT_EQ(p11()->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_GENERAL_ERROR);
    // On a healthy store a wrong PIN is a change that gets written. Here the call must fail before
    // it writes, as the comparison of the file below shows.
    EXPECT_EQ(loginRv(s, CKU_USER, "00000000"), CKR_GENERAL_ERROR);
    EXPECT_EQ(fileText(path), text);
    EXPECT_NE(store->ctlStatus({"list"}), 0);
}

// What a crash or a hand can leave at the end of the store, and whether the
// store still reads: an append that never finished took no effect and the
// next writer cuts it off; anything else is damage.
struct TailCase {
    // This becomes the last part of the test's name, so it may hold only letters and digits.
    const char* name;
    // A std::string can carry NUL bytes, which the zero-filled case needs.
    std::string tail;
    bool readable;
};

// GoogleTest finds this function through the parameter's type, so it has to stay in the same
// namespace as TailCase. It makes failures show the case's name.
void PrintTo(const TailCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreTailTest : public ProcessTest, public ::testing::WithParamInterface<TailCase> {};

TEST_P(StoreTailTest, OnlyAnUnfinishedAppendIsLeftOut)
{
    const TailCase& c = GetParam();
    const CK_SLOT_ID slot = store->addToken();
    const CK_SESSION_HANDLE s = open(slot);
    login(s, CKU_USER, kUserPin);
    create(s, profileTemplate("ivan", "WS1"));
    const std::string path = store->directory() + "/state";
    const std::string before = fileText(path);
    // The tail has to follow an appended change, not a bare snapshot, so the test first makes sure
    // there is one.
    ASSERT_NE(before.find("\ntxn "), std::string::npos); // the create was appended
    {
        // The library is already running with a session open, so each case also checks that a live
        // process looks at the file again.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << c.tail;
    }
    CK_ULONG count = 0;
    if (!c.readable) {
        EXPECT_EQ(p11()->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_GENERAL_ERROR);
        EXPECT_NE(store->ctlStatus({"list"}), 0);
        // Refusing the store must not repair it: the bad tail is still there, byte for byte.
        EXPECT_EQ(fileText(path), before + c.tail);
        return;
    }
    EXPECT_EQ(p11()->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
    EXPECT_EQ(find(s, {Attr::ulong(CKA_CLASS, CKO_DV_PROFILE)}).size(), 1u);
    // This call is the next writer. It has to drop the tail before it appends, so the new change
    // starts exactly where the old contents ended.
    create(s, profileTemplate("petr", "WS2"));
    const std::string after = fileText(path);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.compare(before.size(), 4, "txn "), 0) << "the unfinished append was not cut off";
    // Some of the tails start with "txn " themselves, so the check above can't tell them from a
    // new change. Two objects in the control tool's listing show that the second create can be
    // read back.
    EXPECT_NE(store->ctl({"list"}).find("objects=2"), std::string::npos);
}

// The body of BodyCutShort has 14 bytes where its header announces 400, so it counts as
// unfinished. In WrongChecksum the 6 announced bytes are all there, so a mismatch is damage. "tx!"
// starts like a header but can't be the beginning of one. The zeros are built by count because a
// literal would end at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Tails, StoreTailTest,
    ::testing::Values(TailCase{"HeaderCutShort", "txn 31", true},
                      TailCase{"BodyCutShort", "txn 400 0123456789abcdef\nseq 9\nslot 17\n", true},
                      TailCase{"ZeroFilled", std::string(64, '\0'), true},
                      TailCase{"ForeignLine", "hello\n", false},
                      TailCase{"WrongChecksum", "txn 6 0123456789abcdef\nseq 9\n", false},
                      TailCase{"ForeignHeaderText", "tx!", false}),
    [](const ::testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

TEST_F(ProcessTest, OnlyCallsThatChangeTheTokenWriteAndTheyOnlyAppend)
{
    const CK_SLOT_ID slot = store->addToken();
    const std::string path = store->directory() + "/state";
    // Writing a new file and renaming it over the old one would change the inode, so an equal
    // number means the file was written in place. The lambda returns a value, which rules out
    // ASSERT inside it.
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        return st.st_ino;
    };
    const std::string before = fileText(path);
    const ino_t file = inode();
    const CK_SESSION_HANDLE s = open(slot);
    login(s, CKU_USER, kUserPin);
    EXPECT_TRUE(find(s, {}).empty());
    tokenInfo(slot);
    ASSERT_EQ(p11()->C_Logout(s), CKR_OK);
    // A correct login with no earlier failure to reset, a search, a token query and a logout must
    // leave the file byte for byte as it was.
    EXPECT_EQ(fileText(path), before);
    EXPECT_EQ(loginRv(s, CKU_USER, "00000000"), CKR_PIN_INCORRECT); // counts a failure on the token
    const std::string after = fileText(path);
    EXPECT_EQ(inode(), file);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.compare(before.size(), 4, "txn "), 0);
    // The token starts with ten attempts, and the one wrong PIN leaves nine.
    EXPECT_NE(store->ctl({"dump", "--slot-id", std::to_string(slot)}).find("user-counter=9/10"), std::string::npos);
}

TEST_F(ProcessTest, AChangedByteInAnAppendedChangeIsDamage)
{
    const CK_SLOT_ID slot = store->addToken();
    const CK_SESSION_HANDLE s = open(slot);
    login(s, CKU_USER, kUserPin);
    create(s, profileTemplate("ivan", "WS1"));
    const std::string path = store->directory() + "/state";
    std::string text = fileText(path);
    const size_t name = text.rfind(toHexText("ivan"));
    ASSERT_NE(name, std::string::npos);
    // The name is stored as hex text, so changing its first digit turns "69" into "79" and "ivan"
    // into "yvan". The record keeps its length and form, and only the checksum can show the
    // change.
    text[name] = text[name] == '6' ? '7' : '6'; // another user name, same length
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // A library that starts now, and the control tool, refuse the store.
    ASSERT_EQ(p11()->C_Finalize(nullptr), CKR_OK);
    // The next C_Initialize is expected to fail, so the flag stays false to the end of the test.
    initialized = false;
    EXPECT_EQ(p11()->C_Initialize(nullptr), CKR_GENERAL_ERROR);
    EXPECT_NE(store->ctlStatus({"list"}), 0);
}

TEST_F(ProcessTest, ManyChangesFoldIntoANewSnapshotThatOtherProcessesRead)
{
    // The 80 values alone take 320,000 bytes, so the token is given far more memory than that.
    const CK_SLOT_ID slot = store->addToken({"--total-memory", "100000000"});
    const CK_SESSION_HANDLE s = open(slot);
    login(s, CKU_USER, kUserPin);
    const std::string path = store->directory() + "/state";
    // Each object takes some 8 KiB of the file: the journal soon outgrows its limit.
    std::vector<CK_OBJECT_HANDLE> handles;
    for (int i = 0; i < 80; ++i) {
        // Each value is filled with its own index, so a mixed-up object shows in its contents. Not
        // being private, the objects can be found by the child without a login.
        handles.push_back(create(s, {Attr::ulong(CKA_CLASS, CKO_DATA), Attr::flag(CKA_TOKEN, true),
                                     Attr::flag(CKA_PRIVATE, false), Attr::text(CKA_LABEL, std::to_string(i)),
                                     Attr::text(CKA_VALUE, std::string(4000, static_cast<char>(i)))}));
    }
    ASSERT_EQ(p11()->C_DestroyObject(s, handles[3]), CKR_OK);
    // The snapshot at the start of the file holds objects: it was written
    // anew; changes were appended to it since.
    const std::string text = fileText(path);
    const size_t end = text.find("\nend\n");
    ASSERT_NE(end, std::string::npos);
    // A new token's snapshot has no objects, so an object record before the end mark means the
    // snapshot was rewritten. If there were none at all, find would return npos, the largest
    // value, and the check would fail. The mark is 5 characters long, so end + 5 is the first byte
    // after it.
    EXPECT_LT(text.find("\nobject "), end);
    EXPECT_EQ(text.compare(end + 5, 4, "txn "), 0);
    // A process that reads it all anew sees the same objects.
    EXPECT_EQ(inChild([&] {
                  p11()->C_Initialize(nullptr);
                  CK_SESSION_HANDLE cs = 0;
                  if (p11()->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &cs) != CKR_OK)
                      return 1;
                  if (p11()->C_FindObjectsInit(cs, nullptr, 0) != CKR_OK)
                      return 2;
                  // There is room for more than the 79 expected handles, so surplus objects would
                  // show up in the comparison.
                  std::vector<CK_OBJECT_HANDLE> found(200);
                  CK_ULONG n = 0;
                  p11()->C_FindObjects(cs, found.data(), found.size(), &n);
                  found.resize(n);
                  // Handles must be the same numbers in the same order in another process, less
                  // the destroyed one at index 3.
                  std::vector<CK_OBJECT_HANDLE> expected = handles;
                  expected.erase(expected.begin() + 3);
                  if (found != expected)
                      return 3;
                  std::string value(4000, '\0');
                  CK_ATTRIBUTE a{CKA_VALUE, value.data(), value.size()};
                  if (p11()->C_GetAttributeValue(cs, handles[79], &a, 1) != CKR_OK || value != std::string(4000, 79))
                      return 4;
                  return 0;
              }),
              0);
    EXPECT_NE(store->ctl({"list"}).find("objects=79"), std::string::npos);
}

TEST_F(ProcessTest, ManyThreadsShareTheLibrary)
{
    const CK_SLOT_ID slot = store->addToken({"--total-memory", "1000000"});
    // No mutex callbacks are given, only the flag that lets the library use the system's own
    // locks, as calls from several threads need.
    CK_C_INITIALIZE_ARGS args{};
    args.flags = CKF_OS_LOCKING_OK;
    ASSERT_EQ(p11()->C_Initialize(&args), CKR_OK);
    initialized = true;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // The thread number is captured by value because the loop goes on changing t. What is
        // captured by reference outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                CK_SESSION_HANDLE s = 0;
                if (p11()->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &s) != CKR_OK) {
                    ++failures;
                    continue;
                }
                std::string pin = kUserPin;
                const CK_RV rv = p11()->C_Login(s, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(pin.data()), 8);
                // Login is shared by all sessions of the process, so a thread that comes second is
                // told so and can carry on.
                if (rv != CKR_OK && rv != CKR_USER_ALREADY_LOGGED_IN)
                    ++failures;
                // The round stays below 10, so the names never collide: thread 2 in round 7
                // creates "u207".
                std::vector<Attr> tmpl = profileTemplate("u" + std::to_string(t * 100 + i), "WS");
                std::vector<CK_ATTRIBUTE> raw = rawTemplate(tmpl);
                CK_OBJECT_HANDLE h = 0;
                // Another thread's last close may have logged the application out.
                const CK_RV created = p11()->C_CreateObject(s, raw.data(), raw.size(), &h);
                if (created != CKR_OK)
                    ++failures;
                p11()->C_CloseSession(s);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const CK_SESSION_HANDLE s = open(slot);
    // Six threads with ten rounds each make 60 profiles, and they outlive the sessions that
    // created them.
    EXPECT_EQ(find(s, {Attr::ulong(CKA_CLASS, CKO_DV_PROFILE)}).size(), 60u);
}

} // namespace
