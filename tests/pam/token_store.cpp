/*
 * Sets up and changes an emulated token store for tests, mostly by running a command-line control
 * tool once per request. Each request goes through ctl(), which puts the store path in front of
 * the arguments, starts the tool with runCommand() and turns a non-zero exit into an exception.
 * Two operations edit the store file directly instead, for changes that the tool or the library
 * refuses. The constructor initialises the store before the other calls can use it, and the slot
 * id returned by insert() is what they take to find the reader again.
 */
#include "token_store.h"

#include "store_file.h"

#include <qz_pkcs11_ext.h>

#include <cstdlib>
#include <regex>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char kStoreVariable[] = "QZPKCS11_EMULATOR_STORE";

std::string hex(CK_ULONG value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "0x%lx", value);
    return text;
}

} // namespace

// Captures standard output only; standard error stays the caller's. argv needs at least one
// element, because args[0] names the program and is searched for in PATH.
CommandOutput runCommand(const std::vector<std::string>& argv)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before reading, or read() would never report
    // the end of the output.
    close(pipeFds[1]);
    CommandOutput result;
    char buffer[4096];
    ssize_t n = 0;
    // The pipe is drained before waitpid(): a child blocked on a full pipe would never exit. If
    // nothing was spawned, no writer is left and the loop ends at once.
    while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0) {
        result.out.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and becomes -1, which ctl() treats as a failure
    // like any other non-zero value.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TokenStore::TokenStore()
    : m_dir("dv-token-store")
{
    // Runs before the variable is set: if it throws, the destructor will not run, and the
    // environment is still untouched.
    ctl({ "init" });
    setenv(kStoreVariable, (path() + "/store").c_str(), 1);
}

TokenStore::~TokenStore()
{
    unsetenv(kStoreVariable);
}

std::string TokenStore::ctl(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv = { DV_QZEMU_CTL, "--store", path() + "/store" };
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandOutput result = runCommand(argv);
    if (result.status != 0) {
        std::string command;
        for (const std::string& a : args) {
            command += " " + a;
        }
        throw std::runtime_error("qzemu-ctl" + command + " failed");
    }
    return result.out;
}

CK_SLOT_ID TokenStore::insert(const TokenSpec& token)
{
    // Base 0 lets the tool print the id as decimal or with a 0x prefix; the newline after the
    // number is ignored.
    const CK_SLOT_ID slot = std::stoul(ctl({ "add-reader" }), nullptr, 0);
    ctl({ "add-token", "--slot-id", hex(slot), "--model", token.model, "--serial", token.serial, "--label",
          token.label, "--user-pin", token.userPin });
    return slot;
}

void TokenStore::pull(CK_SLOT_ID slot)
{
    ctl({ "remove", "--slot-id", hex(slot) });
}

void TokenStore::replace(CK_SLOT_ID slot, const TokenSpec& token)
{
    pull(slot);
    // The control tool puts a token only into an empty reader.
    qzemu::StoreFile store(path() + "/store");
    store.update([&](qzemu::StoreData& data) {
        qzemu::StoredReader* reader = data.reader(slot);
        // Expects the token's record to be still in the reader after pull(); the reset below is
        // what empties it.
        if (reader == nullptr || !reader->token) {
            throw std::runtime_error("no token in the slot");
        }
        reader->token.reset();
        return true;
    });
    ctl({ "add-token", "--slot-id", hex(slot), "--model", token.model, "--serial", token.serial, "--label",
          token.label, "--user-pin", token.userPin });
}

void TokenStore::fault(const std::string& function, CK_RV rv)
{
    ctl({ "add-fault", "--function", function, "--rv", hex(rv) });
}

void TokenStore::blankAttribute(CK_SLOT_ID slot, const std::string& user, CK_ATTRIBUTE_TYPE type)
{
    qzemu::StoreFile store(path() + "/store");
    store.update([&](qzemu::StoreData& data) {
        qzemu::StoredReader* reader = data.reader(slot);
        if (reader == nullptr || !reader->token) {
            throw std::runtime_error("no token in the slot");
        }
        // Objects are replaced whole, so the store records the change.
        std::vector<qzemu::StoredObject> blanked;
        // Changed copies are collected first and put back after the loop, so the container is not
        // modified while it is being iterated.
        for (const auto& entry : reader->token->objects.all()) {
            const qzemu::Bytes* name = entry.second.find(CKA_DV_USER_NAME);
            if (name != nullptr && *name == user) {
                blanked.push_back(entry.second);
                blanked.back().set(type, qzemu::Bytes());
            }
        }
        for (qzemu::StoredObject& object : blanked) {
            reader->token->objects.put(std::move(object));
        }
        return true;
    });
}

unsigned TokenStore::userPinFailures(CK_SLOT_ID slot) const
{
    const std::string dump = ctl({ "dump", "--slot-id", hex(slot) });
    std::smatch m;
    static const std::regex counter("user-counter=(\\d+)/(\\d+)");
    if (!std::regex_search(dump, m, counter)) {
        throw std::runtime_error("no user PIN counter in the dump");
    }
    // The dump gives tries left, then the maximum: "user-counter=7/10" yields 10 - 7 = 3 failures.
    return static_cast<unsigned>(std::stoul(m[2]) - std::stoul(m[1]));
}
