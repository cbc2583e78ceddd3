#pragma once

// Tar streams built byte by byte, for the tests that feed the update
// client's walk and tar the same odd headers.
#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>

namespace tarbytes {

// An octal field of width bytes: digits, then a NUL.
QByteArray octal(qint64 value, int width);

// How a header spells its checksum field, given the sum of its bytes.
using ChecksumSpelling = std::function<QByteArray(int sum)>;
QByteArray octalChecksum(int sum);

// A positive number in GNU's base-256 form, filling a field of width bytes.
QByteArray base256(quint64 value, int width);

// A ustar header whose fields listed in raw (by offset) hold the given
// bytes, with its checksum spelled by checksum.
QByteArray rawHeader(const QByteArray& name, char type, qint64 size, const QList<QPair<int, QByteArray>>& raw = {},
                     const ChecksumSpelling& checksum = octalChecksum, const QByteArray& link = QByteArray());
// A ustar header with a right checksum unless told otherwise.
QByteArray header(const QByteArray& name, char type, qint64 size, int checksumError = 0);
// size bytes of data and their padding.
QByteArray data(qint64 size);
QByteArray padding(qint64 size);
QByteArray member(const QByteArray& name, qint64 size);
// An extended header of type 'x' (or 'g', 'X') holding records as they are.
QByteArray paxHeader(const QByteArray& records, char type = 'x');
// One well-formed extended header record.
QByteArray record(const QByteArray& keyword, const QByteArray& value);
// A GNU long name ('L') or long link ('K') header holding text and its NUL.
QByteArray longHeader(char type, const QByteArray& text);

// The two zero blocks that end an archive.
extern const QByteArray kEnd;

} // namespace tarbytes
