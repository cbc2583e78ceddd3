// One OTP logon through libpam in process against an authentication server
// that accepts connections and never answers: the time until the module
// gives up with "OTP сервер не доступен". The availability probes share one
// request limit (15 s), so the figure should stay just above it, under 16 s;
// the PUSH verdict, which has a limit of its own, is never reached.
//
// The module reads its settings from /usr/local/etc, so this runs inside
// the sandbox: tests/sandbox/dv-sandbox -- <build>/tests/bench/pam_otp_silent_server_bench

#include "pam_syslog_capture.h"
#include "pam_transaction.h"
#include "sandbox_guard.h"
#include "scoped_file.h"
#include "scripted_conversation.h"

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char kService[] = "dv-bench";
const char kServerDown[] = "OTP сервер не доступен";

// A listening socket on 127.0.0.1 that nobody accepts from: the kernel
// completes each connection and takes the request, and no answer ever comes.
class SilentServer
{
public:
    SilentServer()
        : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_fd, 16) != 0
            || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(m_fd); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
};

void BM_OtpLogonAgainstSilentServer(benchmark::State& state)
{
    const SilentServer server;
    ScopedFile settings("/usr/local/etc/qzdrovak/otp-auth.conf");
    settings.write("[General]\nisActive=true\nhost=127.0.0.1\nport=" + std::to_string(server.port())
                   + "\nprotocol=HTTP\nsystemId=Drovak\npassIfUserNotFound=false\npassIfTokensNotFound=false\n"
                     "pathsToApiEndpoint=/api/v4.1\ncurrentPathToApiEndpoint=/api/v4.1\n");
    const PamServiceDir dir;
    dir.write(kService, { std::string("auth required ") + DV_PAM_OTP_MODULE });
    const PamSyslogCapture log;
    for (auto _ : state) {
        ScriptedConversation conversation;
        PamTransaction pam(dir, kService, "ivanov", conversation);
        const int rc = pam.authenticate();
        const std::vector<std::string> errors = conversation.textsOf(PAM_ERROR_MSG);
        if (rc == PAM_SUCCESS || std::find(errors.begin(), errors.end(), kServerDown) == errors.end()) {
            state.SkipWithError("the logon did not fail as server unavailable");
            return;
        }
    }
}
BENCHMARK(BM_OtpLogonAgainstSilentServer)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    requireSandbox();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
