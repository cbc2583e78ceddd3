/*
 * Builds tar streams from 512-byte blocks. The header makers end in rawHeader, which lays out the
 * fields and sums them last; data and extended records follow their header, padded to a whole
 * block. Callers join the pieces and append kEnd.
 */
#include "tar_bytes.h"

namespace tarbytes {

const QByteArray kEnd(1024, '\0');

QByteArray octal(qint64 value, int width)
{
    // 0644 in width 8 gives "0000644" and a NUL; a value with too many digits is not cut and
    // widens the field.
    return QByteArray::number(value, 8).rightJustified(width - 1, '0') + '\0';
}

QByteArray octalChecksum(int sum)
{
    return octal(sum, 7) + ' ';
}

QByteArray base256(quint64 value, int width)
{
    QByteArray field(width, '\0');
    // The top bit marks base-256; the loop stops before this byte, so 1500 ends in 05 dc.
    field[0] = char(0x80);
    for (int i = width - 1; i > 0 && value > 0; --i, value >>= 8)
        field[i] = char(value & 0xff);
    return field;
}

QByteArray rawHeader(const QByteArray& name, char type, qint64 size, const QList<QPair<int, QByteArray>>& raw,
                     const ChecksumSpelling& checksum, const QByteArray& link)
{
    QByteArray block(512, '\0');
    block.replace(0, name.size(), name);
    block.replace(100, 8, octal(0644, 8));
    block.replace(108, 8, octal(0, 8));
    block.replace(116, 8, octal(0, 8));
    block.replace(124, 12, octal(size, 12));
    block.replace(136, 12, octal(0, 12));
    block[156] = type;
    block.replace(157, link.size(), link);
    // The literal is split so that the zeros are not read as part of the octal escape.
    block.replace(257, 8, QByteArray("ustar\0" "00", 8));
    for (const auto& field : raw)
        block.replace(field.first, field.second.size(), field.second);
    // The sum counts the checksum field as eight blanks, and comes after the raw fields so that it
    // covers them.
    block.replace(148, 8, QByteArray(8, ' '));
    int sum = 0;
    for (const char c : block)
        sum += static_cast<unsigned char>(c);
    block.replace(148, 8, checksum(sum).leftJustified(8, '\0', true));
    return block;
}

QByteArray header(const QByteArray& name, char type, qint64 size, int checksumError)
{
    return rawHeader(name, type, size, {}, [checksumError](int sum) { return octalChecksum(sum + checksumError); });
}

QByteArray padding(qint64 size)
{
    // 700 bytes need 324 more; the outer remainder makes a full block need 0, not 512.
    return QByteArray(int((512 - size % 512) % 512), '\0');
}

QByteArray data(qint64 size)
{
    return QByteArray(int(size), 'd') + padding(size);
}

QByteArray member(const QByteArray& name, qint64 size)
{
    return header(name, '0', size) + data(size);
}

QByteArray paxHeader(const QByteArray& records, char type)
{
    return header("./PaxHeaders/x", type, records.size()) + records + padding(records.size());
}

QByteArray record(const QByteArray& keyword, const QByteArray& value)
{
    const QByteArray body = ' ' + keyword + '=' + value + '\n';
    int length = body.size() + 1;
    // The length counts its own digits: " size=700\n" is 10 bytes, 11 fails as 2 + 10 is 12, and
    // 12 fits.
    while (QByteArray::number(length).size() + body.size() != length)
        ++length;
    return QByteArray::number(length) + body;
}

QByteArray longHeader(char type, const QByteArray& text)
{
    const QByteArray stored = text + '\0';
    return header("././@LongLink", type, stored.size()) + stored + padding(stored.size());
}

} // namespace tarbytes
