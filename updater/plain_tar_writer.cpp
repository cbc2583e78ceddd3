#include "plain_tar_writer.h"

#include "log_escape.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>

namespace {

constexpr int kBlockBytes = 512;
constexpr int kNameWidth = 100;
constexpr int kPrefixWidth = 155;
constexpr int kLinkWidth = 100;
// Twelve-byte octal fields hold eleven digits.
constexpr qint64 kMaxLongOctal = 077777777777LL;
constexpr int kWriteBytes = 256 * 1024;

QString tr(const char* text)
{
    return QCoreApplication::translate("Updater", text);
}

// A number as tar's octal field of width bytes: digits, then a NUL.
void putOctal(QByteArray* block, int offset, int width, qint64 value)
{
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    block->replace(offset, width - 1, digits);
    (*block)[offset + width - 1] = '\0';
}

void putText(QByteArray* block, int offset, const QByteArray& text)
{
    block->replace(offset, text.size(), text);
}

// Where a name too long for the name field is cut into the prefix field and
// the name field: at a slash, both parts fitting, the name part not empty.
// -1 when it cannot be.
int prefixSplit(const QByteArray& name)
{
    if (name.size() <= kNameWidth)
        return 0;
    for (int slash = std::min<int>(name.size() - 2, kPrefixWidth); slash > 0; --slash) {
        if (name.at(slash) == '/')
            return name.size() - slash - 1 <= kNameWidth ? slash : -1;
    }
    return -1;
}

// name in one spelling tar writes to the same place: without "." steps,
// empty steps and a trailing slash (the type says it is a folder, so a last
// step of the name field's full width fits). The walk refused ".." steps
// and absolute names already.
QByteArray plainPath(const QByteArray& name)
{
    QList<QByteArray> steps = name.split('/');
    steps.removeAll(QByteArray());
    steps.removeAll(QByteArray("."));
    return steps.join('/');
}

char typeOf(TarListing::Kind kind)
{
    switch (kind) {
    case TarListing::Kind::Directory:
        return '5';
    case TarListing::Kind::SymbolicLink:
        return '2';
    case TarListing::Kind::HardLink:
        return '1';
    case TarListing::Kind::File:
        break;
    }
    return '0';
}

QByteArray headerBlock(const QByteArray& name, int split, const QByteArray& link, const TarListing::Member& member)
{
    QByteArray block(kBlockBytes, '\0');
    putText(&block, 0, split > 0 ? name.mid(split + 1) : name);
    // Only the permission bits: root unpacks this.
    putOctal(&block, 100, 8, member.mode & 0777);
    // Root owns what root unpacks: the owners are the server's choice.
    putOctal(&block, 108, 8, 0);
    putOctal(&block, 116, 8, 0);
    putOctal(&block, 124, 12, member.size);
    putOctal(&block, 136, 12, std::min(member.mtime, kMaxLongOctal));
    block[156] = typeOf(member.kind);
    putText(&block, 157, link);
    putText(&block, 257, QByteArray("ustar\0" "00", 8));
    putOctal(&block, 329, 8, 0);
    putOctal(&block, 337, 8, 0);
    if (split > 0)
        putText(&block, 345, name.left(split));
    block.replace(148, 8, QByteArray(8, ' '));
    int sum = 0;
    for (const char c : block)
        sum += static_cast<unsigned char>(c);
    putOctal(&block, 148, 7, sum);
    block[155] = ' ';
    return block;
}

} // namespace

PlainTarWriter::PlainTarWriter(const QString& path) : m_file(path) {}

QString PlainTarWriter::writeFailure() const
{
    return tr("Не удалось записать файл '%1': %2").arg(m_file.path(), m_file.error());
}

QString PlainTarWriter::flush()
{
    if (!m_file.isOpen() || !m_file.append(m_pending))
        return writeFailure();
    m_pending.clear();
    return QString();
}

QString PlainTarWriter::append(const QByteArray& bytes)
{
    m_pending.append(bytes);
    return m_pending.size() >= kWriteBytes ? flush() : QString();
}

QString PlainTarWriter::addMember(const TarListing::Member& member)
{
    const QByteArray path = plainPath(member.name.toUtf8());
    const bool folder = member.kind == TarListing::Kind::Directory;
    // "." or "./": the unpack folder itself, which is there already.
    if (path.isEmpty() && folder)
        return QString();
    const auto written = m_written.constFind(path);
    if (path.isEmpty() || (written != m_written.constEnd() && !(folder && *written)))
        return tr("Архив обновления содержит два файла с именем '%1'").arg(escapedForLog(member.name));
    const QByteArray link = member.linkTarget.toUtf8();
    const int split = prefixSplit(path);
    if (split < 0)
        return tr("Архив обновления содержит файл со слишком длинным именем '%1'").arg(escapedForLog(member.name));
    if (link.size() > kLinkWidth)
        return tr("Архив обновления содержит ссылку '%1' на слишком длинный путь").arg(escapedForLog(member.name));
    if (member.size > kMaxLongOctal)
        return tr("Архив обновления содержит слишком большой файл '%1'").arg(escapedForLog(member.name));
    const QString failure = addFolders(path, member);
    if (!failure.isEmpty())
        return failure;
    m_written.insert(path, folder);
    m_dataLeft = member.size;
    m_padding = (kBlockBytes - member.size % kBlockBytes) % kBlockBytes;
    return append(headerBlock(path, split, link, member));
}

// Notes the folders on path's way that tar makes by itself, none of them a
// name tar made as anything else.
QString PlainTarWriter::addFolders(const QByteArray& path, const TarListing::Member& member)
{
    for (int slash = path.indexOf('/'); slash > 0; slash = path.indexOf('/', slash + 1)) {
        const QByteArray parent = path.left(slash);
        const auto written = m_written.constFind(parent);
        if (written == m_written.constEnd())
            m_written.insert(parent, true);
        else if (!*written)
            return tr("Архив обновления содержит файл '%1' внутри '%2', который не каталог")
                .arg(escapedForLog(member.name), escapedForLog(QString::fromUtf8(parent)));
    }
    return QString();
}

QString PlainTarWriter::addData(const char* data, qint64 size)
{
    m_dataLeft -= size;
    QString failure = append(QByteArray::fromRawData(data, int(size)));
    if (failure.isEmpty() && m_dataLeft == 0 && m_padding > 0)
        failure = append(QByteArray(int(m_padding), '\0'));
    return failure;
}

QString PlainTarWriter::finish()
{
    m_pending.append(QByteArray(2 * kBlockBytes, '\0'));
    return flush();
}
