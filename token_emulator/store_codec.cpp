#include "store_codec.h"

#include <sstream>

namespace qzemu {

namespace {

const char* const kMagic = "qzemu-store 1";

std::string hexField(const Bytes& bytes)
{
    return bytes.empty() ? std::string("-") : toHex(bytes);
}

Bytes bytesField(const std::string& field)
{
    return field == "-" ? Bytes() : fromHex(field);
}

unsigned long long number(const std::string& field)
{
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos)
        throw StoreCorrupt("bad number '" + field + "'");
    try {
        return std::stoull(field);
    } catch (const std::exception&) {
        throw StoreCorrupt("number out of range '" + field + "'");
    }
}

bool boolean(const std::string& field)
{
    if (field != "0" && field != "1")
        throw StoreCorrupt("bad flag '" + field + "'");
    return field == "1";
}

void writePin(std::ostream& out, const PinState& pin)
{
    out << ' ' << hexField(pin.pin) << ' ' << pin.limit << ' ' << pin.remaining;
}

class LineReader {
public:
    explicit LineReader(const std::string& text) : in_(text) {}

    // Next line split into fields; false at the end of the text.
    bool next(std::vector<std::string>& fields)
    {
        std::string line;
        if (!std::getline(in_, line))
            return false;
        std::istringstream words(line);
        fields.clear();
        for (std::string w; words >> w;)
            fields.push_back(w);
        if (fields.empty())
            throw StoreCorrupt("empty line");
        return true;
    }

private:
    std::istringstream in_;
};

void expectCount(const std::vector<std::string>& f, size_t n)
{
    if (f.size() != n)
        throw StoreCorrupt("record '" + f[0] + "' has " + std::to_string(f.size()) + " fields");
}

PinState readPin(const std::vector<std::string>& f, size_t at)
{
    PinState p;
    p.pin = bytesField(f[at]);
    p.limit = number(f[at + 1]);
    p.remaining = number(f[at + 2]);
    return p;
}

} // namespace

std::string toHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

Bytes fromHex(const std::string& hex)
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
    Bytes out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1])));
    return out;
}

std::string StoreCodec::encode(const StoreData& data)
{
    std::ostringstream out;
    out << kMagic << '\n' << "seq " << data.sequence << '\n';
    for (const StoredReader& r : data.readers) {
        out << "reader " << r.slotId << ' ' << hexField(r.name) << ' ' << r.generation << ' '
            << (r.tokenPresent ? 1 : 0) << '\n';
        if (!r.token)
            continue;
        const StoredToken& t = *r.token;
        out << "token " << hexField(t.serial) << ' ' << hexField(t.model) << ' ' << hexField(t.modelNumber) << ' '
            << hexField(t.label) << ' ' << (t.initialized ? 1 : 0);
        writePin(out, t.so);
        writePin(out, t.user);
        out << ' ' << t.totalMemory << ' ' << t.usedMemory << ' ' << t.nextHandle << ' '
            << hexField(t.personalisation) << '\n';
        for (const StoredObject& o : t.objects) {
            out << "object " << o.handle << ' ' << hexField(o.keyData) << ' ' << (o.password ? 1 : 0) << ' '
                << hexField(o.password.value_or(Bytes())) << '\n';
            for (const StoredAttribute& a : o.attributes)
                out << "attr " << a.type << ' ' << hexField(a.value) << '\n';
        }
    }
    for (const StoredFault& f : data.faults) {
        out << "fault " << hexField(f.function) << ' ' << f.rv << ' ' << (f.slot ? 1 : 0) << ' '
            << f.slot.value_or(0) << ' ' << f.skip << ' ' << f.times << '\n';
    }
    out << "end\n";
    return out.str();
}

StoreData StoreCodec::decode(const std::string& text)
{
    LineReader lines(text);
    std::vector<std::string> f;
    if (!lines.next(f) || f.size() != 2 || f[0] + " " + f[1] != kMagic)
        throw StoreCorrupt("not a store file");
    StoreData data;
    bool ended = false;
    while (lines.next(f)) {
        if (ended)
            throw StoreCorrupt("data after end");
        const std::string& kind = f[0];
        if (kind == "seq") {
            expectCount(f, 2);
            data.sequence = number(f[1]);
        } else if (kind == "reader") {
            expectCount(f, 5);
            StoredReader r;
            r.slotId = number(f[1]);
            r.name = bytesField(f[2]);
            r.generation = number(f[3]);
            r.tokenPresent = boolean(f[4]);
            data.readers.push_back(std::move(r));
        } else if (kind == "token") {
            expectCount(f, 16);
            if (data.readers.empty() || data.readers.back().token)
                throw StoreCorrupt("token without reader");
            StoredToken t;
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
            data.readers.back().token = std::move(t);
        } else if (kind == "object") {
            expectCount(f, 5);
            if (data.readers.empty() || !data.readers.back().token)
                throw StoreCorrupt("object without token");
            StoredObject o;
            o.handle = number(f[1]);
            o.keyData = bytesField(f[2]);
            if (boolean(f[3]))
                o.password = bytesField(f[4]);
            data.readers.back().token->objects.push_back(std::move(o));
        } else if (kind == "attr") {
            expectCount(f, 3);
            if (data.readers.empty() || !data.readers.back().token || data.readers.back().token->objects.empty())
                throw StoreCorrupt("attribute without object");
            data.readers.back().token->objects.back().attributes.push_back({number(f[1]), bytesField(f[2])});
        } else if (kind == "fault") {
            expectCount(f, 7);
            StoredFault fault;
            fault.function = bytesField(f[1]);
            fault.rv = number(f[2]);
            if (boolean(f[3]))
                fault.slot = number(f[4]);
            fault.skip = number(f[5]);
            const std::string& times = f[6];
            fault.times = times == "-1" ? -1 : static_cast<long>(number(times));
            data.faults.push_back(std::move(fault));
        } else if (kind == "end") {
            expectCount(f, 1);
            ended = true;
        } else {
            throw StoreCorrupt("unknown record '" + kind + "'");
        }
    }
    if (!ended)
        throw StoreCorrupt("truncated store file");
    return data;
}

} // namespace qzemu
