#include "store_codec.h"

#include <algorithm>
#include <charconv>

namespace qzemu {

namespace {

const std::string_view kMagic = "qzemu-store 1";
const std::string_view kTransaction = "txn";
constexpr size_t kMaxFields = 16;

// The fields of one line, split on single blanks without copying.
class Fields {
public:
    explicit Fields(std::string_view line)
    {
        size_t start = 0;
        while (start <= line.size()) {
            const size_t end = std::min(line.find(' ', start), line.size());
            if (count_ == kMaxFields)
                throw StoreCorrupt("too many fields");
            const std::string_view field = line.substr(start, end - start);
            if (field.empty())
                throw StoreCorrupt("empty field");
            fields_[count_++] = field;
            start = end + 1;
        }
    }
    size_t size() const { return count_; }
    std::string_view operator[](size_t i) const { return fields_[i]; }
    void expect(size_t n) const
    {
        if (count_ != n)
            throw StoreCorrupt("record '" + std::string(fields_[0]) + "' has " + std::to_string(count_) + " fields");
    }

private:
    std::string_view fields_[kMaxFields];
    size_t count_ = 0;
};

// Lines of a text, each without its newline; the last one must end in one.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool next(std::string_view& line)
    {
        if (position_ == text_.size())
            return false;
        const size_t end = text_.find('\n', position_);
        if (end == std::string_view::npos)
            throw StoreCorrupt("unterminated line");
        line = text_.substr(position_, end - position_);
        if (line.empty())
            throw StoreCorrupt("empty line");
        position_ = end + 1;
        return true;
    }
    size_t position() const { return position_; }

private:
    std::string_view text_;
    size_t position_ = 0;
};

Bytes bytesField(std::string_view field)
{
    return field == "-" ? Bytes() : fromHex(field);
}

unsigned long long number(std::string_view field)
{
    unsigned long long value = 0;
    const char* end = field.data() + field.size();
    if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos)
        throw StoreCorrupt("bad number '" + std::string(field) + "'");
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    if (ec != std::errc() || ptr != end)
        throw StoreCorrupt("number out of range '" + std::string(field) + "'");
    return value;
}

bool boolean(std::string_view field)
{
    if (field != "0" && field != "1")
        throw StoreCorrupt("bad flag '" + std::string(field) + "'");
    return field == "1";
}

void appendNumber(std::string& out, unsigned long long value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Appends " field" for each field.
class LineWriter {
public:
    explicit LineWriter(std::string& out, std::string_view kind) : out_(out) { out_.append(kind); }
    ~LineWriter() { out_.push_back('\n'); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    LineWriter& hex(const Bytes& bytes)
    {
        out_.push_back(' ');
        if (bytes.empty())
            out_.push_back('-');
        else
            out_.append(toHex(bytes));
        return *this;
    }
    LineWriter& num(unsigned long long value)
    {
        out_.push_back(' ');
        appendNumber(out_, value);
        return *this;
    }
    LineWriter& text(std::string_view value)
    {
        out_.push_back(' ');
        out_.append(value);
        return *this;
    }

private:
    std::string& out_;
};

void writePin(LineWriter& line, const PinState& pin)
{
    line.hex(pin.pin).num(pin.limit).num(pin.remaining);
}

std::string readerLine(const StoredReader& r)
{
    std::string out;
    LineWriter(out, "reader").num(r.slotId).hex(r.name).num(r.generation).num(r.tokenPresent ? 1 : 0);
    return out;
}

std::string tokenLine(const StoredToken& t)
{
    std::string out;
    {
        LineWriter line(out, "token");
        line.hex(t.serial).hex(t.model).hex(t.modelNumber).hex(t.label).num(t.initialized ? 1 : 0);
        writePin(line, t.so);
        writePin(line, t.user);
        line.num(t.totalMemory).num(t.usedMemory).num(t.nextHandle).hex(t.personalisation);
    } // the line ends here
    return out;
}

void writeObject(std::string& out, const StoredObject& o)
{
    LineWriter(out, "object").num(o.handle).hex(o.keyData).num(o.password ? 1 : 0).hex(o.password.value_or(Bytes()));
    for (const StoredAttribute& a : o.attributes)
        LineWriter(out, "attr").num(a.type).hex(a.value);
}

std::string faultLines(const StoreData& data)
{
    std::string out;
    for (const StoredFault& f : data.faults) {
        LineWriter line(out, "fault");
        line.hex(f.function).num(f.rv).num(f.slot ? 1 : 0).num(f.slot.value_or(0)).num(f.skip);
        if (f.times < 0)
            line.text("-1");
        else
            line.num(static_cast<unsigned long long>(f.times));
    }
    return out;
}

PinState readPin(const Fields& f, size_t at)
{
    PinState p;
    p.pin = bytesField(f[at]);
    p.limit = number(f[at + 1]);
    p.remaining = number(f[at + 2]);
    return p;
}

StoredReader readReader(const Fields& f)
{
    f.expect(5);
    StoredReader r;
    r.slotId = number(f[1]);
    r.name = bytesField(f[2]);
    r.generation = number(f[3]);
    r.tokenPresent = boolean(f[4]);
    return r;
}

// The token's own fields; its objects stay as they are.
void readTokenHeader(const Fields& f, StoredToken& t)
{
    f.expect(16);
    t.serial = bytesField(f[1]);
    t.model = bytesField(f[2]);
    t.modelNumber = bytesField(f[3]);
    t.label = bytesField(f[4]);
    t.initialized = boolean(f[5]);
    t.so = readPin(f, 6);
    t.user = readPin(f, 9);
    t.totalMemory = number(f[12]);
    t.usedMemory = number(f[13]);
    t.nextHandle = number(f[14]);
    t.personalisation = bytesField(f[15]);
}

StoredFault readFault(const Fields& f)
{
    f.expect(7);
    StoredFault fault;
    fault.function = bytesField(f[1]);
    fault.rv = number(f[2]);
    if (boolean(f[3]))
        fault.slot = number(f[4]);
    fault.skip = number(f[5]);
    fault.times = f[6] == "-1" ? -1 : static_cast<long>(number(f[6]));
    return fault;
}

// Builds objects from "object" and "attr" records and files each in its
// token once its attributes are complete.
class ObjectBuilder {
public:
    ~ObjectBuilder() = default;
    void start(const Fields& f, StoredToken* token, bool replace)
    {
        flush();
        f.expect(5);
        if (!token)
            throw StoreCorrupt("object without token");
        pending_ = StoredObject();
        pending_.handle = number(f[1]);
        pending_.keyData = bytesField(f[2]);
        if (boolean(f[3]))
            pending_.password = bytesField(f[4]);
        if (!replace && token->objects.find(pending_.handle))
            throw StoreCorrupt("duplicate object handle");
        token_ = token;
    }
    // Takes an "attr" record; any other record first files the object before.
    bool takeAttribute(const Fields& f)
    {
        if (f[0] != "attr") {
            flush();
            return false;
        }
        f.expect(3);
        if (!token_)
            throw StoreCorrupt("attribute without object");
        pending_.attributes.push_back({number(f[1]), bytesField(f[2])});
        return true;
    }
    void flush()
    {
        if (token_)
            token_->objects.put(std::move(pending_));
        token_ = nullptr;
    }

private:
    StoredObject pending_;
    StoredToken* token_ = nullptr;
};

// Forgets the change lists that decoding filled.
void settle(StoreData& data)
{
    for (StoredReader& r : data.readers) {
        if (r.token)
            r.token->objects.takeChanges();
    }
}

std::string checksum(std::string_view body)
{
    unsigned long long hash = 0xcbf29ce484222325ULL; // FNV-1a
    for (unsigned char c : body) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        out[static_cast<size_t>(i)] = digits[hash & 15];
    return out;
}

// Applies one transaction's records.
void applyBody(std::string_view body, StoreData& data)
{
    Lines lines(body);
    ObjectBuilder objects;
    StoredReader* reader = nullptr;
    bool faultsReplaced = false;
    for (std::string_view line; lines.next(line);) {
        const Fields f(line);
        if (objects.takeAttribute(f))
            continue;
        const std::string_view kind = f[0];
        StoredToken* token = reader && reader->token ? &*reader->token : nullptr;
        if (kind == "seq") {
            f.expect(2);
            data.sequence = number(f[1]);
        } else if (kind == "slot") {
            f.expect(2);
            reader = data.reader(number(f[1]));
            if (!reader)
                throw StoreCorrupt("change of an unknown reader");
        } else if (kind == "reader") {
            StoredReader fresh = readReader(f);
            if (!reader || fresh.slotId != reader->slotId)
                throw StoreCorrupt("reader change out of place");
            fresh.token = std::move(reader->token);
            *reader = std::move(fresh);
        } else if (kind == "token") {
            if (!token)
                throw StoreCorrupt("token change without token");
            readTokenHeader(f, *token);
        } else if (kind == "object") {
            objects.start(f, token, true);
        } else if (kind == "drop") {
            f.expect(2);
            if (!token || !token->objects.erase(number(f[1])))
                throw StoreCorrupt("removal of an unknown object");
        } else if (kind == "clear") {
            f.expect(1);
            if (!token)
                throw StoreCorrupt("clearing without token");
            token->objects.clear();
        } else if (kind == "faults") {
            f.expect(1);
            data.faults.clear();
            faultsReplaced = true;
        } else if (kind == "fault") {
            if (!faultsReplaced)
                throw StoreCorrupt("fault out of place");
            data.faults.push_back(readFault(f));
        } else {
            throw StoreCorrupt("unknown change '" + std::string(kind) + "'");
        }
    }
    objects.flush();
}

// Whether text can be the start of a transaction header still being written.
bool headerPrefix(std::string_view text)
{
    const size_t fixed = std::min(text.size(), kTransaction.size() + 1);
    return text.substr(0, fixed) == std::string("txn ").substr(0, fixed)
           && text.find_first_not_of("0123456789abcdef ", fixed) == std::string_view::npos;
}

} // namespace

std::string toHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '\0');
    size_t i = 0;
    for (unsigned char c : bytes) {
        out[i++] = digits[c >> 4];
        out[i++] = digits[c & 15];
    }
    return out;
}

Bytes fromHex(std::string_view hex)
{
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw StoreCorrupt("bad hex digit");
    };
    if (hex.size() % 2)
        throw StoreCorrupt("odd hex length");
    Bytes out(hex.size() / 2, '\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(value(hex[2 * i]) * 16 + value(hex[2 * i + 1]));
    return out;
}

std::string StoreCodec::encode(const StoreData& data)
{
    std::string out;
    out.append(kMagic).push_back('\n');
    LineWriter(out, "seq").num(data.sequence);
    for (const StoredReader& r : data.readers) {
        out.append(readerLine(r));
        if (!r.token)
            continue;
        out.append(tokenLine(*r.token));
        for (const auto& [handle, o] : r.token->objects.all()) {
            (void)handle;
            writeObject(out, o);
        }
    }
    out.append(faultLines(data));
    out.append("end\n");
    return out;
}

StoreData StoreCodec::decode(std::string_view text, size_t& snapshot, size_t& committed)
{
    Lines lines(text);
    std::string_view line;
    if (!lines.next(line) || line != kMagic)
        throw StoreCorrupt("not a store file");
    StoreData data;
    ObjectBuilder objects;
    bool ended = false;
    while (!ended && lines.next(line)) {
        const Fields f(line);
        if (objects.takeAttribute(f))
            continue;
        const std::string_view kind = f[0];
        StoredReader* last = data.readers.empty() ? nullptr : &data.readers.back();
        if (kind == "seq") {
            f.expect(2);
            data.sequence = number(f[1]);
        } else if (kind == "reader") {
            data.readers.push_back(readReader(f));
        } else if (kind == "token") {
            if (!last || last->token)
                throw StoreCorrupt("token without reader");
            last->token.emplace();
            readTokenHeader(f, *last->token);
        } else if (kind == "object") {
            objects.start(f, last && last->token ? &*last->token : nullptr, false);
        } else if (kind == "fault") {
            data.faults.push_back(readFault(f));
        } else if (kind == "end") {
            f.expect(1);
            ended = true;
        } else {
            throw StoreCorrupt("unknown record '" + std::string(kind) + "'");
        }
    }
    objects.flush();
    if (!ended)
        throw StoreCorrupt("truncated store file");
    snapshot = lines.position();
    committed = snapshot + applyJournal(text.substr(snapshot), data);
    settle(data);
    return data;
}

StoreData StoreCodec::decode(std::string_view text)
{
    size_t snapshot = 0, committed = 0;
    return decode(text, snapshot, committed);
}

size_t StoreCodec::applyJournal(std::string_view text, StoreData& data)
{
    size_t position = 0;
    while (position < text.size()) {
        const std::string_view rest = text.substr(position);
        const size_t newline = rest.find('\n');
        if (newline == std::string_view::npos) {
            // A crash can leave the space of an unfinished append zero-filled.
            if (!headerPrefix(rest) && rest.find_first_not_of('\0') != std::string_view::npos)
                throw StoreCorrupt("damaged journal");
            break; // a header still being written
        }
        const Fields header(rest.substr(0, newline));
        header.expect(3);
        if (header[0] != kTransaction || header[2].size() != 16)
            throw StoreCorrupt("damaged journal");
        const unsigned long long length = number(header[1]);
        if (length > rest.size() - newline - 1)
            break; // a transaction still being written, or cut short
        const std::string_view body = rest.substr(newline + 1, length);
        if (checksum(body) != header[2])
            throw StoreCorrupt("journal checksum mismatch");
        applyBody(body, data);
        position += newline + 1 + length;
    }
    settle(data);
    return position;
}

StoreCodec::Outline StoreCodec::outline(const StoreData& data)
{
    Outline o;
    for (const StoredReader& r : data.readers) {
        o.slots.push_back(r.slotId);
        o.readerLines.push_back(readerLine(r));
        o.tokenLines.push_back(r.token ? tokenLine(*r.token) : std::string());
    }
    o.faultLines = faultLines(data);
    return o;
}

bool StoreCodec::unchanged(StoreData& data, const Outline& before)
{
    bool same = true;
    for (StoredReader& r : data.readers) {
        if (r.token) {
            const ObjectTable::Changes changes = r.token->objects.takeChanges();
            same = same && !changes.cleared && changes.touched.empty();
        }
    }
    if (!same)
        return false;
    const Outline after = outline(data);
    return after.slots == before.slots && after.readerLines == before.readerLines
           && after.tokenLines == before.tokenLines && after.faultLines == before.faultLines;
}

std::string StoreCodec::transaction(StoreData& data, const Outline& before)
{
    bool sameShape = data.readers.size() == before.slots.size();
    for (size_t i = 0; sameShape && i < data.readers.size(); ++i) {
        sameShape = data.readers[i].slotId == before.slots[i]
                    && data.readers[i].token.has_value() == !before.tokenLines[i].empty();
    }
    if (!sameShape) {
        settle(data);
        return std::string();
    }
    std::string body;
    LineWriter(body, "seq").num(data.sequence);
    for (size_t i = 0; i < data.readers.size(); ++i) {
        StoredReader& r = data.readers[i];
        const std::string rl = readerLine(r);
        const std::string tl = r.token ? tokenLine(*r.token) : std::string();
        ObjectTable::Changes changes = r.token ? r.token->objects.takeChanges() : ObjectTable::Changes();
        if (rl == before.readerLines[i] && tl == before.tokenLines[i] && !changes.cleared && changes.touched.empty())
            continue;
        LineWriter(body, "slot").num(r.slotId);
        if (rl != before.readerLines[i])
            body.append(rl);
        if (tl != before.tokenLines[i])
            body.append(tl);
        if (changes.cleared)
            body.append("clear\n");
        std::sort(changes.touched.begin(), changes.touched.end());
        changes.touched.erase(std::unique(changes.touched.begin(), changes.touched.end()), changes.touched.end());
        for (CK_OBJECT_HANDLE h : changes.touched) {
            if (const StoredObject* o = r.token->objects.find(h))
                writeObject(body, *o);
            else if (!changes.cleared)
                LineWriter(body, "drop").num(h);
        }
    }
    const std::string fl = faultLines(data);
    if (fl != before.faultLines)
        body.append("faults\n").append(fl);
    std::string out;
    LineWriter(out, kTransaction).num(body.size()).text(checksum(body));
    return out.append(body);
}

} // namespace qzemu
