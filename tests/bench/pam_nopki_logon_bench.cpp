// One no-PKI logon through libpam in process against the stand-in token
// library: the whole pam_start .. pam_authenticate .. pam_end road, with the
// PIN answered through the conversation. The second benchmark puts 1, 10 and
// 100 profiles on the token (this user's last) to show how the cost grows
// with the listing.

#include "module_harness.h"
#include "pam_syslog_capture.h"
#include "pam_transaction.h"
#include "profile_writer.h"
#include "scripted_conversation.h"
#include "token_store.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

const char kPin[] = "12345678";
const char kService[] = "dv-bench";

// A token with profileCount profiles, the logging-on user's last, and a
// service naming only the module.
struct LogonSetup
{
    explicit LogonSetup(int profileCount)
    {
        const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "Bench", kPin });
        if (profileCount > 1) {
            writeProfiles(slot, kPin, { "someone-else", ModuleHarness::localDomain(), "other-password" }, profileCount - 1);
        }
        writeProfiles(slot, kPin, { "ivanov", ModuleHarness::localDomain(), "Account-Pass-1" });
        dir.write(kService, { std::string("auth required ") + DV_PAM_NOPKI_MODULE });
    }

    void logon() const
    {
        ScriptedConversation conversation;
        conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
        PamTransaction pam(dir, kService, "ivanov", conversation);
        if (pam.authenticate() != PAM_SUCCESS) {
            throw std::runtime_error("the benchmark logon failed");
        }
    }

    TokenStore tokens;
    PamServiceDir dir;
};

void runLogons(benchmark::State& state, int profileCount)
{
    PamSyslogCapture log;
    const LogonSetup setup(profileCount);
    for (auto _ : state) {
        setup.logon();
        log.clear();
    }
}

void BM_NoPkiLogon(benchmark::State& state)
{
    runLogons(state, 1);
}

void BM_NoPkiLogonProfiles(benchmark::State& state)
{
    runLogons(state, static_cast<int>(state.range(0)));
}

} // namespace

BENCHMARK(BM_NoPkiLogon)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_NoPkiLogonProfiles)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
