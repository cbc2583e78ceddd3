// qzemu-ctl: test-only control tool of the token emulator's store. It sets
// up readers and tokens, plugs tokens in and out while consumers run, dumps
// what the tokens hold, and arms injected faults.
#include "qz_pkcs11_ext.h"
#include "store_codec.h"
#include "store_data.h"
#include "store_file.h"
#include "token_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qzemu;

namespace {

// Goes to stdout for help and to stderr after a UsageError. The defaults it names are set in
// makeToken, commandAddReader and commandAddFault, so keep them in step.
const char* const kUsage = R"(usage: qzemu-ctl [--store DIR] COMMAND [OPTIONS]
The store is DIR, else $QZPKCS11_EMULATOR_STORE, else /var/lib/qzpkcs11-emulator.
Numbers may be decimal or 0x-prefixed hexadecimal.

  init                                 create an empty store
  add-reader [--slot-id N] [--name TEXT]
                                       add a reader without a token; prints its slot id
                                       (default slot ids 0x11, 0x21, 0x31, ... by position)
  add-token --slot-id N [--model NAME] [--model-number TEXT] [--serial HEX]
            [--label TEXT] [--so-pin PIN] [--user-pin PIN] [--no-user-pin]
            [--uninitialized] [--pin-attempts N] [--total-memory N]
            [--used-memory N] [--absent]
                                       put a token into the reader (present unless --absent)
  insert --slot-id N                   plug the reader's token in
  remove --slot-id N                   pull the reader's token out
  list                                 readers and tokens, one line each
  dump [--slot-id N]                   objects, attributes, stored passwords and PINs
  set-pin-counters --slot-id N [--user REMAINING[/LIMIT]] [--so REMAINING[/LIMIT]]
  fill-memory --slot-id N              use up the token's free memory: new objects and
                                       growing values then answer CKR_DEVICE_MEMORY
  add-fault --function NAME --rv CODE|kill-after [--slot-id N] [--skip N] [--times N]
                                       make NAME answer CODE (after skipping N calls,
                                       for N calls; --times -1, the default, for ever)
  clear-faults                         remove every injected fault
)";

// Marks a mistake in the command line: main answers it with the usage text and exit code 2, any
// other std::exception with the message alone and 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Options = std::map<std::string, std::string>;

// Options without a value. parseOptions lets any option not named here swallow the next argument,
// so a new flag has to be added here as well as to its command's checkKnown list.
const std::vector<std::string>& flagOptions()
{
    static const std::vector<std::string> flags = {"--no-user-pin", "--uninitialized", "--absent"};
    return flags;
}

// Turns the arguments from index from onward into a map; if an option is repeated, its last value
// wins. --slot-id 0x11 --absent gives two entries, with the values 0x11 and 1. Which options a
// command accepts is checked later, in checkKnown.
Options parseOptions(int argc, char** argv, int from)
{
    Options options;
    for (int i = from; i < argc; ++i) {
        const std::string key = argv[i];
        if (key.rfind("--", 0) != 0)
            throw UsageError("unexpected argument '" + key + "'");
        bool flag = false;
        for (const std::string& f : flagOptions())
            flag = flag || f == key;
        if (flag) {
            options[key] = "1";
            continue;
        }
        if (i + 1 >= argc)
            throw UsageError("option " + key + " needs a value");
        // The value is taken as it stands, so --times -1 works; the extra increment keeps the loop
        // from reading it as an option.
        options[key] = argv[++i];
    }
    return options;
}

// Base 0 lets the prefix choose: 0x11 is 17, and a leading 0 alone means octal, so 010 is 8.
unsigned long long number(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // Each test catches what the others let by: an empty text parses as 0, *end shows trailing
    // characters as in 12x, errno an overflow, and strtoull would take -1 and wrap it to the
    // largest value.
    if (text.empty() || *end || errno || text[0] == '-')
        throw UsageError("bad number '" + text + "'");
    return v;
}

std::optional<std::string> option(const Options& o, const std::string& key)
{
    auto it = o.find(key);
    return it == o.end() ? std::nullopt : std::optional<std::string>(it->second);
}

CK_SLOT_ID requiredSlot(const Options& o)
{
    const std::optional<std::string> slot = option(o, "--slot-id");
    if (!slot)
        throw UsageError("--slot-id is required");
    return number(*slot);
}

// Each command calls this before anything else, so a misspelt option, such as --lable, stops it
// before the store is read or changed rather than being dropped.
void checkKnown(const Options& o, const std::vector<std::string>& known)
{
    for (const auto& [key, value] : o) {
        (void)value;
        bool ok = false;
        for (const std::string& k : known)
            ok = ok || k == key;
        if (!ok)
            throw UsageError("unknown option " + key);
    }
}

StoredReader& readerOf(StoreData& data, CK_SLOT_ID slot)
{
    StoredReader* r = data.reader(slot);
    if (!r)
        throw std::runtime_error("no reader with slot id " + std::to_string(slot));
    return *r;
}

// Finds the token whether it is plugged in or not: remove clears tokenPresent but keeps token. The
// reference points into data, so use it only inside the update callback that was given data.
StoredToken& tokenOf(StoreData& data, CK_SLOT_ID slot)
{
    StoredReader& r = readerOf(data, slot);
    if (!r.token)
        throw std::runtime_error("no token in slot " + std::to_string(slot));
    return *r.token;
}

// Packs the model's PIN lengths and the attempt limit into the raw bytes of the record. Each goes
// into one CK_BYTE, so attempts must be at most 255; 256 would be stored as 0. makeToken checks
// this before it calls.
Bytes personalisationRecord(const TokenModel& model, CK_ULONG attempts)
{
    QZ_PERSONALISATION_RECORD record{};
    record.tag = QZ_PERSONALISATION_TAG;
    record.version = QZ_PERSONALISATION_VERSION;
    record.minUserPinLength = static_cast<CK_BYTE>(model.minPin);
    record.maxUserPinLength = static_cast<CK_BYTE>(model.maxPin);
    record.minSoPinLength = static_cast<CK_BYTE>(model.minPin);
    record.maxSoPinLength = static_cast<CK_BYTE>(model.maxPin);
    record.userPinAttempts = static_cast<CK_BYTE>(attempts);
    record.soPinAttempts = static_cast<CK_BYTE>(attempts);
    return Bytes(reinterpret_cast<const char*>(&record), sizeof record);
}

// Puts the slot id into the low bits of a fixed prefix: slot 0x11 gives 3A5F000000000011. Ids
// below 2^48 do not reach the prefix, so different slots get different serials. The buffer holds
// 16 digits and the terminator.
std::string defaultSerial(CK_SLOT_ID slot)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", 0x3A5F000000000000ULL | static_cast<unsigned long long>(slot));
    return text;
}

void checkSerial(const std::string& serial)
{
    if (serial.empty() || serial.size() > 16 || serial.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        throw UsageError("the serial is 1 to 16 upper-case hexadecimal digits");
}

// Builds a complete token from options and defaults without touching the store, so a bad value is
// reported before the update begins. Handle numbering starts from the slot: 0x11 gives 0x1101 and
// 0x21 gives 0x2101.
StoredToken makeToken(const Options& o, CK_SLOT_ID slot)
{
    StoredToken t;
    t.model = option(o, "--model").value_or("Orvane Lumen");
    const TokenModel& model = tokenModel(t.model);
    t.modelNumber = option(o, "--model-number").value_or(model.defaultModelNumber);
    t.serial = option(o, "--serial").value_or(defaultSerial(slot));
    checkSerial(t.serial);
    t.label = option(o, "--label").value_or("Orvane");
    // These are the sizes in bytes of label and model in CK_TOKEN_INFO.
    if (t.label.size() > 32 || t.model.size() > 16)
        throw UsageError("label is at most 32 bytes, model at most 16");
    const CK_ULONG attempts = number(option(o, "--pin-attempts").value_or("10"));
    if (attempts == 0 || attempts > 255)
        throw UsageError("--pin-attempts is 1 to 255");
    t.so = PinState{option(o, "--so-pin").value_or("87654321"), attempts, attempts};
    t.user = PinState{option(o, "--user-pin").value_or("12345678"), attempts, attempts};
    if (option(o, "--no-user-pin"))
        t.user.pin.clear();
    // Comes after the defaults and options so that it overrides them: PINs and label are emptied,
    // but serial, model, counters and memory sizes stay.
    if (option(o, "--uninitialized")) {
        t.initialized = false;
        t.so.pin.clear();
        t.user.pin.clear();
        t.label.clear();
    }
    t.totalMemory = number(option(o, "--total-memory").value_or("65536"));
    t.usedMemory = number(option(o, "--used-memory").value_or("0"));
    t.personalisation = personalisationRecord(model, attempts);
    // Handles differ between tokens so that a handle used on the wrong token fails.
    t.nextHandle = (static_cast<CK_OBJECT_HANDLE>(slot) << 8) + 1;
    return t;
}

// 3/10 sets remaining to 3 and limit to 10; 3 alone leaves the limit as stored, and the check
// below then compares against that. Zero remaining is allowed.
void setCounter(PinState& pin, const std::string& text)
{
    const size_t slash = text.find('/');
    pin.remaining = number(text.substr(0, slash));
    if (slash != std::string::npos)
        pin.limit = number(text.substr(slash + 1));
    if (pin.remaining > pin.limit)
        throw UsageError("remaining attempts exceed the limit");
}

// Gives the value as text only if the whole of it can stand between quotes on one line; a single
// control character, quote or backslash yields an empty string. Bytes from 0x80 up pass, which
// needs the unsigned loop variable.
std::string printable(const Bytes& value)
{
    std::string out;
    for (unsigned char c : value) {
        if (c < 0x20 || c == '"' || c == '\\' || c == 0x7f)
            return std::string();
        out.push_back(static_cast<char>(c));
    }
    return out;
}

void printValue(const char* prefix, const Bytes& value)
{
    std::cout << prefix << " hex=" << (value.empty() ? "-" : toHex(value));
    const std::string text = printable(value);
    // Tells an empty value from an unprintable one, as printable returns an empty string for both:
    // the first prints hex=- and an empty text, while the bytes 00 01 print hex only.
    if (!text.empty() || value.empty())
        std::cout << " text=\"" << text << "\"";
    std::cout << '\n';
}

// The caller has to make sure that r.token is set, as commandDump does. PINs and object passwords
// appear in clear text.
void dumpToken(const StoredReader& r)
{
    const StoredToken& t = *r.token;
    std::cout << "token slot=" << r.slotId << " serial=" << t.serial << " model=\"" << t.model << "\" label=\""
              << t.label << "\" initialized=" << t.initialized << " so-pin=\"" << t.so.pin << "\" so-counter="
              << t.so.remaining << '/' << t.so.limit << " user-pin=\"" << t.user.pin << "\" user-counter="
              << t.user.remaining << '/' << t.user.limit << " free-memory=" << t.freeMemory() << '\n';
    for (const auto& [handle, o] : t.objects.all()) {
        (void)handle;
        char cls[32];
        std::snprintf(cls, sizeof cls, "0x%lx", o.ulong(CKA_CLASS, 0));
        std::cout << "object handle=" << o.handle << " class=" << cls << '\n';
        for (const StoredAttribute& a : o.attributes) {
            char prefix[48];
            std::snprintf(prefix, sizeof prefix, "  attr 0x%lx", a.type);
            printValue(prefix, a.value);
        }
        if (o.password)
            printValue("  password", *o.password);
    }
}

int commandInit(StoreFile& store, const Options& o)
{
    checkKnown(o, {});
    store.create();
    return 0;
}

int commandAddReader(StoreFile& store, const Options& o)
{
    checkKnown(o, {"--slot-id", "--name"});
    CK_SLOT_ID added = 0;
    store.update([&](StoreData& d) {
        StoredReader r;
        // The default depends on the number of readers, so it is worked out inside the update:
        // 0x11 with none, 0x31 with two. It can meet an id given by hand: if the first reader was
        // added as 0x21, the second default is 0x21 too and is refused below.
        r.slotId = option(o, "--slot-id") ? number(*option(o, "--slot-id")) : 0x11 + 0x10 * d.readers.size();
        if (d.reader(r.slotId))
            throw std::runtime_error("slot id already used");
        r.name = option(o, "--name").value_or("Pellmar Orvane Reader " + std::to_string(d.readers.size()));
        if (r.name.empty() || r.name.find("  ") != std::string::npos || r.name.size() > 64)
            throw UsageError("a reader name is 1 to 64 bytes without two blanks in a row");
        for (const StoredReader& other : d.readers) {
            if (other.name == r.name)
                throw std::runtime_error("reader name already used");
        }
        added = r.slotId;
        d.readers.push_back(std::move(r));
        return true;
    });
    std::cout << added << '\n';
    return 0;
}

int commandAddToken(StoreFile& store, const Options& o)
{
    checkKnown(o, {"--slot-id", "--model", "--model-number", "--serial", "--label", "--so-pin", "--user-pin",
                   "--no-user-pin", "--uninitialized", "--pin-attempts", "--total-memory", "--used-memory",
                   "--absent"});
    const CK_SLOT_ID slot = requiredSlot(o);
    const StoredToken token = makeToken(o, slot);
    store.update([&](StoreData& d) {
        StoredReader& r = readerOf(d, slot);
        if (r.token)
            throw std::runtime_error("the reader already holds a token");
        r.token = token;
        // An absent token is still stored with its reader, ready for insert. generation then stays
        // as it is, since it counts changes of presence, here and in commandPlug.
        r.tokenPresent = !option(o, "--absent");
        if (r.tokenPresent)
            ++r.generation;
        return true;
    });
    return 0;
}

int commandPlug(StoreFile& store, const Options& o, bool insert)
{
    checkKnown(o, {"--slot-id"});
    const CK_SLOT_ID slot = requiredSlot(o);
    store.update([&](StoreData& d) {
        StoredReader& r = readerOf(d, slot);
        tokenOf(d, slot);
        // Refusing a repeat keeps generation in step with real changes. Removing and inserting
        // again adds 2, so the pair is visible although tokenPresent ends as it began.
        if (r.tokenPresent == insert)
            throw std::runtime_error(insert ? "the token is already in" : "the token is already out");
        r.tokenPresent = insert;
        ++r.generation;
        return true;
    });
    return 0;
}

int commandList(StoreFile& store, const Options& o)
{
    checkKnown(o, {});
    for (const StoredReader& r : store.current().readers) {
        std::cout << "reader slot=" << r.slotId << " name=\"" << r.name << "\" generation=" << r.generation;
        if (r.token) {
            std::cout << " token=" << (r.tokenPresent ? "present" : "absent") << " serial=" << r.token->serial
                      << " model=\"" << r.token->model << "\" model-number=\"" << r.token->modelNumber
                      << "\" label=\"" << r.token->label << "\" objects=" << r.token->objects.size();
        } else {
            std::cout << " token=none";
        }
        std::cout << '\n';
    }
    for (const StoredFault& f : store.current().faults) {
        // std::hex stays in force on the stream, so std::dec has to follow rv, or skip and times
        // would come out in hexadecimal.
        std::cout << "fault function=" << f.function << " rv=0x" << std::hex << f.rv << std::dec
                  << " slot=" << (f.slot ? std::to_string(*f.slot) : std::string("any")) << " skip=" << f.skip
                  << " times=" << f.times << '\n';
    }
    return 0;
}

int commandDump(StoreFile& store, const Options& o)
{
    checkKnown(o, {"--slot-id"});
    const std::optional<std::string> slot = option(o, "--slot-id");
    bool any = false;
    for (const StoredReader& r : store.current().readers) {
        // tokenPresent is not asked, so a token that has been pulled out is dumped too.
        if ((slot && r.slotId != number(*slot)) || !r.token)
            continue;
        dumpToken(r);
        any = true;
    }
    // Finding nothing is an error only if a slot was named; a plain dump of a store without tokens
    // prints nothing and returns 0.
    if (slot && !any)
        throw std::runtime_error("no token in slot " + *slot);
    return 0;
}

int commandSetCounters(StoreFile& store, const Options& o)
{
    checkKnown(o, {"--slot-id", "--user", "--so"});
    const CK_SLOT_ID slot = requiredSlot(o);
    store.update([&](StoreData& d) {
        StoredToken& t = tokenOf(d, slot);
        if (const auto user = option(o, "--user"))
            setCounter(t.user, *user);
        if (const auto so = option(o, "--so"))
            setCounter(t.so, *so);
        return true;
    });
    return 0;
}

int commandFillMemory(StoreFile& store, const Options& o)
{
    checkKnown(o, {"--slot-id"});
    const CK_SLOT_ID slot = requiredSlot(o);
    store.update([&](StoreData& d) {
        StoredToken& t = tokenOf(d, slot);
        // Only the figure changes, no object is added. No command here lowers it again.
        t.usedMemory = t.totalMemory;
        return true;
    });
    return 0;
}

int commandAddFault(StoreFile& store, const Options& o)
{
    checkKnown(o, {"--function", "--rv", "--slot-id", "--skip", "--times"});
    StoredFault f;
    f.function = option(o, "--function").value_or("");
    if (f.function.empty() || f.function.find(' ') != std::string::npos)
        throw UsageError("--function is required");
    const std::optional<std::string> rv = option(o, "--rv");
    if (!rv)
        throw UsageError("--rv is required");
    // kill-after stores a marker in place of a return code. Anything else has to be a number: 0x31
    // for CKR_DEVICE_MEMORY, as the name itself is refused.
    f.rv = *rv == "kill-after" ? kFaultKillAfterCall : number(*rv);
    if (const auto slot = option(o, "--slot-id"))
        f.slot = number(*slot);
    f.skip = number(option(o, "--skip").value_or("0"));
    const std::string times = option(o, "--times").value_or("-1");
    // number refuses a leading minus, so -1 has to be matched as text first.
    f.times = times == "-1" ? -1 : static_cast<long>(number(times));
    if (f.times == 0)
        throw UsageError("--times is positive or -1");
    store.update([&](StoreData& d) {
        d.faults.push_back(f);
        return true;
        return true;
    });
    return 0;
}

int commandClearFaults(StoreFile& store, const Options& o)
{
    checkKnown(o, {});
    store.update([](StoreData& d) {
        d.faults.clear();
        return true;
    });
    return 0;
}

int run(int argc, char** argv)
{
    int at = 1;
    std::string directory = StoreFile::defaultDirectory();
    // --store counts only before the command; after it, parseOptions would take it as a command
    // option and checkKnown would refuse it.
    if (at + 1 < argc && std::strcmp(argv[at], "--store") == 0) {
        directory = argv[at + 1];
        at += 2;
    }
    if (at >= argc)
        throw UsageError("no command");
    const std::string command = argv[at];
    // Answered before the StoreFile is made, so help needs no store.
    if (command == "--help" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    const Options options = parseOptions(argc, argv, at + 1);
    StoreFile store(directory);
    using Command = std::function<int(StoreFile&, const Options&)>;
    // The table needs one signature; commandPlug has a third parameter, which the two lambdas fix,
    // true for insert and false for remove.
    const std::map<std::string, Command> commands = {
        {"init", commandInit},
        {"add-reader", commandAddReader},
        {"add-token", commandAddToken},
        {"insert", [](StoreFile& s, const Options& o) { return commandPlug(s, o, true); }},
        {"remove", [](StoreFile& s, const Options& o) { return commandPlug(s, o, false); }},
        {"list", commandList},
        {"dump", commandDump},
        {"set-pin-counters", commandSetCounters},
        {"fill-memory", commandFillMemory},
        {"add-fault", commandAddFault},
        {"clear-faults", commandClearFaults},
    };
    auto it = commands.find(command);
    if (it == commands.end())
        throw UsageError("unknown command '" + command + "'");
    return it->second(store, options);
}

} // namespace

int main(int argc, char** argv)
{
    // UsageError has to be caught first, as it is also a std::exception and would otherwise lose
    // the usage text and code 2.
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "qzemu-ctl: " << e.what() << "\n\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "qzemu-ctl: " << e.what() << '\n';
        return 1;
    }
}
