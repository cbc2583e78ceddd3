#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Replaces a file's content so that a reader or a crash sees either the old
// file or the new one, never a torn one: the data goes to a hidden temporary
// file in the same directory, is flushed to disk and renamed over the target.
// An existing target keeps its mode, owner and SELinux context; a new one
// gets newFileMode. A symbolic link is followed: the file it names is
// replaced, the link stays.
// Returns false with a reason in *error (if given); the old file is then
// untouched.
struct AtomicWriteOptions {
    mode_t newFileMode = 0644;
    // newFileMode applies to an existing target as well.
    bool forceMode = false;
    // Mode, owner and context are taken from this file instead of the target
    // (used when the target is a copy of it); newFileMode when it is missing.
    QString attributesFrom;
    // The target must not exist: it is created complete or not at all, an
    // existing name (a symbolic link included) is a failure, not replaced.
    bool exclusive = false;
    // A failure to give the file its owner is an error; otherwise a caller
    // that may not give files away keeps its own ownership.
    bool ownerRequired = false;
    // Give up when a short write still has data left after this many
    // milliseconds (0: no limit).
    int writeTimeoutMs = 0;
};

bool writeFileAtomically(const QString& path, const QByteArray& data, const AtomicWriteOptions& options,
                         QString* error = nullptr);

// Resolves every symbolic link in path; a dangling link gives its immediate
// target, anything else the path itself.
QString resolvedFilePath(const QString& path);
