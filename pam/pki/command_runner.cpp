/*
 * Starts a program in a forked child, collects its output through a pipe and returns it with the
 * wait status. Whatever needs memory is prepared before the fork, since the child may make only
 * async-signal-safe calls. The parent reads until the pipe closes or the time limit passes, kills
 * the child in the latter case, and reaps it either way before it returns or throws.
 */
#include "command_runner.h"

#include "module_exceptions.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::chrono::seconds kTimeLimit(30);
const long kMostDescriptorsClosed = 65536;

// Upper bound of the descriptors the child closes; taken before fork.
int descriptorLimit()
{
    // sysconf() gives -1 when there is no fixed limit; that case and very large limits fall back
    // to the constant, which bounds the closing loop in the child.
    const long limit = ::sysconf(_SC_OPEN_MAX);
    return static_cast<int>(limit > 0 && limit < kMostDescriptorsClosed ? limit : kMostDescriptorsClosed);
}

// The pointers lead into the given strings, so the vector must outlive them and stay unchanged
// until execve. The closing null is the end mark that execve expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(&text[0]);
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the forked child: only async-signal-safe calls until execve.
[[noreturn]] void execChild(int outFd, bool mergeErrors, int maxFd, const char* program, char* const* argv,
                            char* const* envp)
{
    // Opened for reading and writing because it serves as standard input and, without mergeErrors,
    // as the sink for standard error.
    const int nullFd = ::open("/dev/null", O_RDWR);
    if (nullFd < 0 || ::dup2(nullFd, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0
        || ::dup2(mergeErrors ? outFd : nullFd, STDERR_FILENO) < 0) {
        ::_exit(127);
    }
    // Nothing of the host process (sockets, files of sshd or the display
    // manager) reaches the command.
    for (int fd = STDERR_FILENO + 1; fd < maxFd; ++fd) {
        ::close(fd);
    }
    ::execve(program, argv, envp);
    ::_exit(127);
}

// Reads the pipe until the command closes it or the time is up; false on
// time-out.
bool readUntilClosed(int fd, std::string& output)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    char buffer[4096];
    for (;;) {
        // Recomputed on each pass, so neither interrupted calls nor a slow trickle of output
        // extends the total time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that all write ends are closed. A read error also ends the loop as finished,
        // with the output gathered so far.
        if (n <= 0) {
            return true;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            QZ_THROW_TOKEN("waitpid()", static_cast<CK_RV>(errno));
        }
    }
    return status;
}

} // namespace

bool CommandOutcome::exitedWith(int code) const
{
    // A command killed by a signal matches no code. A child that could not set up its descriptors
    // or execute the program exits with 127.
    return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == code;
}

CommandOutcome runCommand(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment, bool mergeErrors)
{
    std::vector<std::string> argvTexts = { program };
    argvTexts.insert(argvTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = environment;
    const std::vector<char*> argv = pointersTo(argvTexts);
    const std::vector<char*> envp = pointersTo(envTexts);

    const int maxFd = descriptorLimit();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        QZ_THROW_TOKEN("pipe()", static_cast<CK_RV>(errno));
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        execChild(pipeFds[1], mergeErrors, maxFd, program.c_str(), argv.data(), envp.data());
    }
    // Saved at once because the following close() may overwrite errno. The parent must give up its
    // write end, or the read would never see the end of the output.
    const int forkErrno = errno;
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        QZ_THROW_TOKEN("fork()", static_cast<CK_RV>(forkErrno));
    }
    CommandOutcome outcome;
    const bool finished = readUntilClosed(pipeFds[0], outcome.output);
    ::close(pipeFds[0]);
    if (!finished) {
        ::kill(pid, SIGKILL);
    }
    // Comes before the time-out is thrown, so that the killed child does not stay behind as a
    // zombie.
    outcome.waitStatus = waitFor(pid);
    if (!finished) {
        QZ_THROW_TOKEN(("Command timed out: " + program).c_str(), static_cast<CK_RV>(-1));
    }
    return outcome;
}
