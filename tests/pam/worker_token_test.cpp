// The token worker against the stand-in library: choosing the slot, token
// kinds and who finalises the library.

#include "base_qz_worker.h"
#include "module_exceptions.h"
#include "pam_syslog_capture.h"
#include "token_store.h"

#include <gtest/gtest.h>

#include <syslog.h>

#include <string>
#include <vector>

namespace {

// Each test gets its own fixture object and with it a fresh store. Workers are locals of the test
// bodies, so they are destroyed while the store and its environment variable still exist.
class WorkerTest : public ::testing::Test
{
protected:
    // Label and PIN are the same for every token; LoginOutcomes depends on both values.
    CK_SLOT_ID insert(const std::string& serial, const std::string& model)
    {
        return tokens.insert({ serial, model, "Label", "12345678" });
    }

    TokenStore tokens;
    PamSyslogCapture log;
};

struct SlotTypeCase
{
    const char* model;
    TokenSlotType type;
};

// WorkerTest already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in that base a second time.
class SlotTypeTest : public WorkerTest, public ::testing::WithParamInterface<SlotTypeCase>
{
};

TEST_P(SlotTypeTest, ModelLabelGivesTheKind)
{
    BaseQZWorker worker(nullptr);
    worker.setSlotTypeFromModel(GetParam().model);
    EXPECT_EQ(worker.slotType(), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Labels, SlotTypeTest,
                         ::testing::Values(SlotTypeCase { "Orvane GOST 2.0", SlotTypeGost2012 },
                                           SlotTypeCase { "Stellon GOST", SlotTypeGost2001 },
                                           SlotTypeCase { "Orvane Lumen", SlotTypeLumen },
                                           SlotTypeCase { "PRO", SlotTypePro },
                                           SlotTypeCase { "Orvane DS", SlotTypeDataStore }));

// Labels are compared whole and with letter case; the trailing blank in the third one is not
// trimmed. A failed call must also leave the kind at SlotTypeUnsupported.
TEST_F(WorkerTest, UnknownLabelIsUnsupported)
{
    BaseQZWorker worker(nullptr);
    for (const char* label : { "Orvane WebKey", "orvane lumen", "Orvane Lumen ", "" }) {
        // Without this, a message logged for an earlier label could be taken for the current one.
        log.clear();
        EXPECT_THROW(worker.setSlotTypeFromModel(label), UnimplementedTokenException) << label;
        EXPECT_EQ(worker.slotType(), SlotTypeUnsupported);
        EXPECT_TRUE(log.contains(LOG_ERR, std::string("Ошибка определение типа электронного ключа по модели '") + label
                                     + "'"));
    }
}

// The tokens to insert, what to search for, and the result and slot expected.
struct AppletCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> tokens; // serial, model
    std::string serial;
    std::string model;
    bool found;
    int slotIndex; // index into tokens, -1 for slot 0
};

class FindAppletTest : public WorkerTest, public ::testing::WithParamInterface<AppletCase>
{
};

TEST_P(FindAppletTest, ChoosesTheSlot)
{
    const AppletCase& c = GetParam();
    std::vector<CK_SLOT_ID> slots;
    for (const auto& token : c.tokens) {
        slots.push_back(insert(token.first, token.second));
    }
    BaseQZWorker worker(nullptr);
    EXPECT_EQ(worker.findApplet(c.serial, c.model), c.found);
    // The slot is checked after a failed search too: it is 0, except where a single token's slot
    // is kept although it did not match.
    EXPECT_EQ(worker.slotId(), c.slotIndex < 0 ? 0 : slots[static_cast<std::size_t>(c.slotIndex)]);
}

// An empty serial or model does not restrict the search, and when both are given both must match.
// The case_sensitive entry holds two tokens, so the rule that keeps an only slot cannot hide its
// failure. In full_width_model the wanted label is the first 15 characters of the token's 16,
// which must not pass as a match. The entry names become test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tokens, FindAppletTest,
    ::testing::Values(
        AppletCase { "none_given_takes_first", { { "11", "Orvane Lumen" }, { "22", "PRO" } }, "", "", true, 0 },
        AppletCase { "by_serial", { { "11", "Orvane Lumen" }, { "22", "PRO" } }, "22", "", true, 1 },
        AppletCase { "by_model", { { "11", "Orvane Lumen" }, { "22", "PRO" } }, "", "PRO", true, 1 },
        AppletCase { "by_both", { { "11", "PRO" }, { "22", "PRO" } }, "22", "PRO", true, 1 },
        AppletCase { "serial_and_wrong_model", { { "11", "PRO" }, { "22", "PRO" } }, "22", "Orvane Lumen", false, -1 },
        AppletCase { "case_sensitive", { { "AB", "PRO" }, { "22", "PRO" } }, "ab", "", false, -1 },
        AppletCase { "only_slot_kept_without_match", { { "11", "PRO" } }, "99", "", false, 0 },
        AppletCase { "no_tokens", {}, "11", "", false, -1 },
        // A 16-character label fills the field and is compared whole.
        AppletCase { "full_width_model", { { "11", "PRO" }, { "22", "Orvane GOST 2.0X" } }, "", "Orvane GOST 2.0",
                     false, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

// An empty search still succeeds with the first token; the warning is the only sign that nothing
// was asked for.
TEST_F(WorkerTest, EmptyAppletIsWarned)
{
    insert("11", "PRO");
    BaseQZWorker worker(nullptr);
    EXPECT_TRUE(worker.findApplet("", ""));
    EXPECT_TRUE(log.contains(LOG_WARNING, "Вызван поиск апплета, но не указан ни серийный номер, ни модель"));
    EXPECT_TRUE(log.contains(LOG_DEBUG, "В 11 17 слоте обнаружен электронный ключ 'PRO', серийный номер '11'"));
}

// The serial matches, so the exception comes from working out the token kind inside findApplet,
// not from a failed search.
TEST_F(WorkerTest, MatchingTokenOfUnknownModelRaises)
{
    insert("11", "Orvane WebKey");
    BaseQZWorker worker(nullptr);
    EXPECT_THROW(worker.findApplet("11", ""), UnimplementedTokenException);
}

// The order matters: findApplet picks the slot, openSession needs it, and login needs the session.
// An empty PIN has its own exception type, apart from a wrong one, and a refused PIN must leave
// the session usable for the right one.
TEST_F(WorkerTest, LoginOutcomes)
{
    insert("11", "PRO");
    BaseQZWorker worker(nullptr);
    ASSERT_TRUE(worker.findApplet("11", ""));
    worker.openSession();
    EXPECT_THROW(worker.login(SecretString("")), std::invalid_argument);
    EXPECT_THROW(worker.login(SecretString("00000000")), IncorrectPINException);
    EXPECT_NO_THROW(worker.login(SecretString("12345678")));
    EXPECT_EQ(worker.getTokenLabel(), "Label");
}

TEST_F(WorkerTest, FinalisesOnlyWhatItInitialised)
{
    insert("11", "PRO");
    CK_ULONG count = 0;
    {
        // Constructing the worker initialises the library and its destructor finalises it, so the
        // call after this block must find it uninitialised.
        BaseQZWorker worker(nullptr);
    }
    EXPECT_EQ(C_GetSlotList(CK_TRUE, nullptr, &count), static_cast<CK_RV>(CKR_CRYPTOKI_NOT_INITIALIZED));

    ASSERT_EQ(C_Initialize(nullptr), static_cast<CK_RV>(CKR_OK));
    // The lambda destroys its worker before the checks below, which is the moment under test. It
    // returns a bool because ASSERT macros cannot be used in a function that returns a value.
    const bool opened = [] {
        BaseQZWorker worker(nullptr);
        if (!worker.findApplet("11", "")) {
            return false;
        }
        worker.openSession();
        return true;
    }();
    EXPECT_TRUE(opened);
    EXPECT_EQ(C_GetSlotList(CK_TRUE, nullptr, &count), static_cast<CK_RV>(CKR_OK)) << "the host's library stays usable";
    EXPECT_EQ(count, 1u);
    // This test initialised the library itself and must close it, or a later test in the same
    // process would find it already initialised.
    C_Finalize(nullptr);
}

TEST_F(WorkerTest, LibraryFailureIsATokenException)
{
    // The fault has to be in the store before the worker exists, since the constructor is what
    // calls C_Initialize.
    tokens.fault("C_Initialize", CKR_HOST_MEMORY);
    try {
        BaseQZWorker worker(nullptr);
        FAIL() << "no exception";
    } catch (const TokenException& e) {
        EXPECT_EQ(e.function(), "C_Initialize()");
        EXPECT_EQ(e.returnValue(), static_cast<CK_RV>(CKR_HOST_MEMORY));
    }
}

} // namespace
