#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Replaces a file's content so that a reader or a crash sees either the old
// file or the new one, never a torn one: the data goes to a temporary file
// in the same directory, is flushed to disk and renamed over the target.
// An existing target keeps its mode and owner; a new one gets newFileMode.
// A symbolic link is followed: the file it names is replaced, the link stays.
// With forceMode set, newFileMode applies to an existing target as well.
// Returns false with a reason in *error (if given); the old file is then
// untouched.
struct AtomicWriteOptions {
    mode_t newFileMode = 0644;
    bool forceMode = false;
};

bool writeFileAtomically(const QString& path, const QByteArray& data, const AtomicWriteOptions& options,
                         QString* error = nullptr);

// Resolves every symbolic link in path; a dangling link gives its immediate
// target, anything else the path itself.
QString resolvedFilePath(const QString& path);
