/*
 * Gives a test its own emulator store under /tmp and drives it by spawning the control tool. The
 * constructor makes the directory, remembers the old environment value, points the variable at the
 * new store and runs init; the destructor deletes the directory and puts the variable back.
 * Commands name the store with --store, but the variable belongs to the whole process, so
 * instances that overlap must be destroyed in reverse order of creation.
 */
#include "emulator_store.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace {

const char* const kStoreVariable = "QZPKCS11_EMULATOR_STORE";

// Runs the tool with its output in a pipe; returns the exit status.
int runTool(const std::vector<std::string>& argv, std::string& output)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before the read loop: while it is open, read
    // would never report end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot run " + argv[0]);
    }
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool that did not exit by itself, for example one killed by a signal, counts as status
    // 128, so it is never taken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

} // namespace

EmulatorStore::EmulatorStore()
{
    char pattern[] = "/tmp/qzemu-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp");
    directory_ = std::string(pattern) + "/store";
    if (const char* old = getenv(kStoreVariable)) {
        previous_ = old;
        hadPrevious_ = true;
    }
    setenv(kStoreVariable, directory_.c_str(), 1);
    ctl({"init"});
}

EmulatorStore::~EmulatorStore()
{
    std::error_code ignored;
    // directory_ is the "store" entry inside the mkdtemp directory, so the parent is removed to
    // take both. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    std::filesystem::remove_all(std::filesystem::path(directory_).parent_path(), ignored);
    if (hadPrevious_)
        setenv(kStoreVariable, previous_.c_str(), 1);
    else
        unsetenv(kStoreVariable);
}

std::string EmulatorStore::ctl(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv{ctlPath(), "--store", directory_};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    const int status = runTool(argv, output);
    EXPECT_EQ(status, 0) << "qzemu-ctl " << (args.empty() ? "" : args[0]) << " failed";
    return output;
}

int EmulatorStore::ctlStatus(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv{ctlPath(), "--store", directory_};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    return runTool(argv, output);
}

unsigned long EmulatorStore::addToken(const std::vector<std::string>& tokenOptions) const
{
    // add-reader prints the new slot id; stoul stops at the first character that is not a digit,
    // so a trailing newline does no harm.
    const unsigned long slot = std::stoul(ctl({"add-reader"}));
    std::vector<std::string> args{"add-token", "--slot-id", std::to_string(slot)};
    args.insert(args.end(), tokenOptions.begin(), tokenOptions.end());
    ctl(args);
    return slot;
}

std::string EmulatorStore::libraryPath()
{
    return QZEMU_LIBRARY_PATH;
}

std::string EmulatorStore::ctlPath()
{
    return QZEMU_CTL_PATH;
}
