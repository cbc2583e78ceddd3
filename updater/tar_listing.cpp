#include "tar_listing.h"

#include "log_escape.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr int kBlockBytes = 512;
constexpr int kNameOffset = 0;
constexpr int kNameWidth = 100;
constexpr int kModeOffset = 100;
constexpr int kModeWidth = 8;
constexpr int kIdWidth = 8;
constexpr int kUidOffset = 108;
constexpr int kGidOffset = 116;
constexpr int kSizeOffset = 124;
constexpr int kSizeWidth = 12;
constexpr int kMtimeOffset = 136;
constexpr int kChecksumOffset = 148;
constexpr int kChecksumWidth = 8;
constexpr int kTypeOffset = 156;
constexpr int kLinkOffset = 157;
constexpr int kLinkWidth = 100;
constexpr int kMagicOffset = 257;
constexpr int kPrefixOffset = 345;
constexpr int kPrefixWidth = 155;
// Larger than any real size; keeps sums far from overflowing.
constexpr quint64 kMaxNumber = quint64(1) << 50;
// tar refuses a user or group id beyond its 32-bit type.
constexpr quint64 kMaxId = 0xFFFFFFFFu;
// The checksum of a block of 512 bytes of 255 at most.
constexpr quint64 kMaxChecksum = 512 * 255;
// Extended headers and long names of a real archive are a few hundred
// bytes; they are the only data kept in memory.
constexpr qint64 kMaxExtendedBytes = 1024 * 1024;

QString tr(const char* text)
{
    return QCoreApplication::translate("Updater", text);
}

QString unreadable()
{
    return tr("Ошибка распаковки: список файлов архива не читается");
}

QString specialMember(const QString& name)
{
    return tr("Архив обновления содержит '%1' недопустимого вида: допустимы только обычные файлы, каталоги и ссылки").arg(escapedForLog(name));
}

QString unsafeName(const QString& name)
{
    return tr("Архив обновления содержит файл с недопустимым именем '%1'").arg(escapedForLog(name));
}

// The client carries names as text: a name in another encoding would reach
// the disk changed, and two such names as one.
QString nameNotUtf8(const QByteArray& name)
{
    return tr("Архив обновления содержит файл с именем не в кодировке UTF-8 '%1'").arg(escapedBytesForLog(name));
}

QString linkNotUtf8(const QString& name, const QByteArray& target)
{
    return tr("Архив обновления содержит ссылку '%1' на путь не в кодировке UTF-8 '%2'").arg(escapedForLog(name), escapedBytesForLog(target));
}

// A name tar would not unpack as it stands: empty (tar puts "." in its
// place), absolute (tar drops the leading slashes) or with a ".." step (tar
// drops everything up to it, or skips the member).
bool nameRewrittenByTar(const QString& name)
{
    return name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

qint64 padded(qint64 size)
{
    return (size + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
}

// Which numeric fields tar also reads in GNU's base-256 form: all but the
// checksum, which it reads as octal only.
enum class Form { Octal, OctalOrBase256 };

bool isSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A numeric header field as tar reads it (its from_header): one leading NUL
// and any blanks skipped, then octal digits (none reads as 0) or, where tar
// takes it, a positive base-256 number filling the field; the digits must
// end at the field's end, a NUL or a blank. The rare forms tar also reads
// (negative numbers, base-64 of old test versions) and values above max are
// refused: whatever this accepts tar reads as the same value without a
// complaint.
bool parseNumber(const unsigned char* field, int width, Form form, quint64 max, qint64* value)
{
    int at = field[0] == 0 ? 1 : 0;
    while (at < width && isSpace(field[at]))
        ++at;
    if (at == width)
        return false;
    quint64 number = 0;
    if (form == Form::OctalOrBase256 && field[at] == 0x80) {
        for (++at; at < width; ++at) {
            number = (number << 8) | field[at];
            if (number > max)
                return false;
        }
    } else {
        for (; at < width && field[at] >= '0' && field[at] <= '7'; ++at) {
            number = number * 8 + (field[at] - '0');
            if (number > max)
                return false;
        }
        if (at < width && field[at] != 0 && !isSpace(field[at]))
            return false;
    }
    *value = qint64(number);
    return true;
}

// A decimal number of an extended header record: digits only.
bool parseDecimal(const QByteArray& text, qint64* value)
{
    if (text.isEmpty() || text.size() > 15 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    *value = text.toLongLong();
    return true;
}

bool isZeroBlock(const QByteArray& block)
{
    return std::all_of(block.begin(), block.end(), [](char c) { return c == 0; });
}

// tar takes a header whose sum of bytes, the checksum field counted as
// spaces, matches the recorded one either as unsigned or as signed bytes.
bool checksumMatches(const unsigned char* header)
{
    qint64 recorded = 0;
    if (!parseNumber(header + kChecksumOffset, kChecksumWidth, Form::Octal, kMaxChecksum, &recorded))
        return false;
    qint64 unsignedSum = 0;
    qint64 signedSum = 0;
    for (int i = 0; i < kBlockBytes; ++i) {
        const bool inChecksum = i >= kChecksumOffset && i < kChecksumOffset + kChecksumWidth;
        unsignedSum += inChecksum ? ' ' : header[i];
        signedSum += inChecksum ? ' ' : static_cast<signed char>(header[i]);
    }
    return recorded == unsignedSum || recorded == signedSum;
}

// The fields tar reads of every member besides its name and type, each as
// tar does: one it cannot read makes it end with an error after unpacking
// the member anyway (a mode it cannot read sets every mode bit).
// Of them, the size, mode and time go into member as the header gives them.
bool numbersReadable(const unsigned char* header, TarListing::Member* member)
{
    qint64 mode = 0;
    qint64 unused = 0;
    const bool readable = parseNumber(header + kSizeOffset, kSizeWidth, Form::OctalOrBase256, kMaxNumber, &member->size)
        && parseNumber(header + kModeOffset, kModeWidth, Form::OctalOrBase256, kMaxNumber, &mode)
        && parseNumber(header + kUidOffset, kIdWidth, Form::OctalOrBase256, kMaxId, &unused)
        && parseNumber(header + kGidOffset, kIdWidth, Form::OctalOrBase256, kMaxId, &unused)
        && parseNumber(header + kMtimeOffset, kSizeWidth, Form::OctalOrBase256, kMaxNumber, &member->mtime);
    member->mode = quint32(mode & 07777);
    return readable;
}

QByteArray fieldBytes(const unsigned char* field, int width)
{
    const char* text = reinterpret_cast<const char*>(field);
    return QByteArray(text, int(std::find(text, text + width, '\0') - text));
}

// The name field, after the POSIX prefix field when there is one.
QByteArray headerName(const unsigned char* header)
{
    const QByteArray name = fieldBytes(header + kNameOffset, kNameWidth);
    const bool posix = std::equal(header + kMagicOffset, header + kMagicOffset + 6, "ustar");
    const QByteArray prefix = posix ? fieldBytes(header + kPrefixOffset, kPrefixWidth) : QByteArray();
    return prefix.isEmpty() ? name : prefix + '/' + name;
}

// A long name or link: its text up to the first NUL.
QByteArray upToNul(const QByteArray& collected)
{
    return collected.left(collected.indexOf('\0'));
}

} // namespace

TarListing::TarListing(MemberHandler onMember, DataHandler onData) : m_onMember(std::move(onMember)), m_onData(std::move(onData)) {}

void TarListing::refuse(const QString& reason)
{
    if (m_refusal.isEmpty())
        m_refusal = reason;
}

void TarListing::feed(const char* data, qint64 size)
{
    while (size > 0 && m_refusal.isEmpty() && m_wait != Wait::Ended) {
        qint64 taken = 0;
        switch (m_wait) {
        case Wait::Header:
            taken = std::min<qint64>(size, kBlockBytes - m_block.size());
            m_block.append(data, int(taken));
            if (m_block.size() == kBlockBytes) {
                takeHeader();
                m_block.clear();
            }
            break;
        case Wait::Data:
            taken = std::min(size, m_left);
            if (m_onData)
                m_onData(data, taken);
            m_left -= taken;
            if (m_left == 0)
                skipPadding();
            break;
        case Wait::Skip:
            taken = std::min(size, m_left);
            m_left -= taken;
            if (m_left == 0)
                m_wait = Wait::Header;
            break;
        case Wait::Collect:
            taken = std::min(size, m_left);
            m_collected.append(data, int(taken));
            m_left -= taken;
            if (m_left == 0)
                takeCollected();
            break;
        case Wait::Ended:
            break;
        }
        data += taken;
        size -= taken;
    }
}

void TarListing::finish()
{
    // Without the end blocks tar stops at the end too, but never inside a
    // header or a member.
    if (m_wait == Wait::Ended || (m_wait == Wait::Header && m_block.isEmpty()))
        return;
    refuse(unreadable());
}

void TarListing::takeHeader()
{
    // tar ends at the first block of zeros and reads nothing after it.
    if (isZeroBlock(m_block)) {
        m_wait = Wait::Ended;
        return;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(m_block.constData());
    Member fromHeader;
    if (!checksumMatches(header) || !numbersReadable(header, &fromHeader)) {
        refuse(unreadable());
        return;
    }
    const qint64 size = fromHeader.size;
    const char type = char(header[kTypeOffset]);
    bool* seen = type == 'x' ? &m_hasExtended : type == 'L' ? &m_hasLongName : type == 'K' ? &m_hasLongLink : nullptr;
    if (seen || type == 'g') {
        // Two of a kind before one member: which one tar keeps is not ours
        // to guess.
        if ((seen && *seen) || size > kMaxExtendedBytes) {
            refuse(unreadable());
            return;
        }
        if (seen)
            *seen = true;
        m_collecting = type;
        m_collected.clear();
        m_left = size;
        m_padding = padded(size) - size;
        m_wait = Wait::Collect;
        if (size == 0)
            takeCollected();
        return;
    }
    takeMemberHeader(type, fromHeader, headerName(header), fieldBytes(header + kLinkOffset, kLinkWidth));
}

void TarListing::skipPadding()
{
    m_left = m_padding;
    m_wait = m_left > 0 ? Wait::Skip : Wait::Header;
}

void TarListing::takeCollected()
{
    skipPadding();
    if (m_collecting == 'L')
        m_longName = upToNul(m_collected);
    else if (m_collecting == 'K')
        m_longLink = upToNul(m_collected);
    else if ((m_collecting == 'x' || m_collecting == 'g') && !takeExtended(m_collected, m_collecting == 'g'))
        refuse(unreadable());
    m_collected.clear();
}

// Records "<length> <keyword>=<value>\n", the length counting the whole
// record. tar stops reading at a malformed record and goes on without the
// rest, so any malformed one refuses the archive. A sparse file's map and
// sizes come in "GNU.sparse." keywords.
bool TarListing::takeExtended(const QByteArray& records, bool global)
{
    int at = 0;
    while (at < records.size()) {
        const int space = records.indexOf(' ', at);
        qint64 length = 0;
        if (space < 0 || !parseDecimal(records.mid(at, space - at), &length) || length <= space - at + 2
            || length > records.size() - at || records.at(at + int(length) - 1) != '\n')
            return false;
        const QByteArray record = records.mid(space + 1, at + int(length) - space - 2);
        at += int(length);
        const int equals = record.indexOf('=');
        if (equals <= 0)
            return false;
        const QByteArray keyword = record.left(equals);
        const QByteArray value = record.mid(equals + 1);
        if (keyword.startsWith("GNU.sparse")) {
            if (global)
                return false;
            m_sparse = true;
            if (keyword == "GNU.sparse.name") {
                m_hasPaxName = true;
                m_paxName = value;
            }
        } else if (keyword == "size") {
            // A size for every member after it is no archive of ours.
            if (global || !parseDecimal(value, &m_size) || quint64(m_size) > kMaxNumber)
                return false;
            m_hasSize = true;
        } else if (keyword == "path") {
            if (global)
                return false;
            m_hasPaxName = true;
            m_paxName = value;
        } else if (keyword == "linkpath") {
            if (global)
                return false;
            m_hasPaxLink = true;
            m_paxLink = value;
        }
    }
    return true;
}

// member, name and link: as its own header block gives them, before the
// headers in front.
void TarListing::takeMemberHeader(char type, Member member, QByteArray name, QByteArray link)
{
    if (m_hasSize)
        member.size = m_size;
    // What a header says is taken even when empty, as tar takes it.
    if (m_hasPaxName || m_hasLongName)
        name = m_hasPaxName ? m_paxName : m_longName;
    if (m_hasPaxLink || m_hasLongLink)
        link = m_hasPaxLink ? m_paxLink : m_longLink;
    const bool sparse = m_sparse;
    m_hasExtended = m_hasLongName = m_hasLongLink = m_hasSize = m_sparse = m_hasPaxName = m_hasPaxLink = false;
    m_longName.clear();
    m_paxName.clear();
    m_longLink.clear();
    m_paxLink.clear();
    if (!decodedUtf8Exactly(name, &member.name)) {
        refuse(nameNotUtf8(name));
        return;
    }
    if (nameRewrittenByTar(member.name)) {
        refuse(unsafeName(member.name));
        return;
    }

    // tar takes a plain file whose name ends with a slash for a directory.
    const bool plain = type == '0' || type == '\0';
    const bool directoryName = member.name.endsWith(QLatin1Char('/'));
    const bool dataless = type == '1' || type == '2' || type == '5' || (plain && directoryName);
    if (sparse || (!plain && !dataless)) {
        refuse(specialMember(member.name));
        return;
    }
    // Data after a link or a directory is read by some tar versions and
    // skipped by others.
    if (dataless && member.size != 0) {
        refuse(unreadable());
        return;
    }
    member.kind = type == '1' ? Kind::HardLink : type == '2' ? Kind::SymbolicLink : dataless ? Kind::Directory : Kind::File;
    if ((member.kind == Kind::HardLink || member.kind == Kind::SymbolicLink) && !decodedUtf8Exactly(link, &member.linkTarget)) {
        refuse(linkNotUtf8(member.name, link));
        return;
    }
    // A hard link's target is a name in the archive, which tar rewrites as
    // it rewrites names.
    if (member.kind == Kind::HardLink && nameRewrittenByTar(member.linkTarget)) {
        refuse(unsafeName(member.linkTarget));
        return;
    }
    if (m_onMember)
        m_onMember(member);
    startData(member.size);
}

void TarListing::startData(qint64 size)
{
    m_left = size;
    m_padding = padded(size) - size;
    if (m_left > 0)
        m_wait = Wait::Data;
    else
        skipPadding();
}
