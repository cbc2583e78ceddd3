#pragma once

#include <QByteArray>
#include <QString>

// File primitives of the system file editor, on top of the atomic writer: a
// system file must never be seen half-written or missing, and a copy of it
// must never be readable by more users than the original, so every write
// gets the reference file's owner (or fails), mode and security context.
namespace sysfile {

// The file that a write to path really changes: the final target when path
// is a symbolic link (also a dangling one), else path made absolute.
QString resolveTarget(const QString& path);

// Reads the whole file; false with the error text when it cannot.
bool readAll(const QString& path, QByteArray& data, QString& error);

// Replaces target with data in one rename. Owner, mode and context come
// from attributesFrom when that file exists (else mode 0644).
bool replaceFile(const QString& target, const QByteArray& data, const QString& attributesFrom, QString& error);

// Creates target with data, failing when target already exists; owner,
// mode and context come from attributesFrom.
bool createFile(const QString& target, const QByteArray& data, const QString& attributesFrom, QString& error);

} // namespace sysfile
