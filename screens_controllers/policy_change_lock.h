#pragma once

#include "owned_fd.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// Who owns one account's policy change record: the run whose change it is,
// for as long as the change runs. The lock is an flock on a hidden empty
// file beside the record, taken without waiting; the kernel lets it go when
// its holder ends, even by SIGKILL or a power cut, so a record whose lock is
// free was left by a run that has ended and may be repaired, and a second
// change of the same account, in this process or another, finds it held.
// The holder removes the file before letting go: whoever opened that file
// in the meantime finds its name gone once it holds the lock, and opens the
// new one instead.
class PolicyChangeLock
{
    Q_DECLARE_TR_FUNCTIONS(PolicyChangeLock)

public:
    // Throws DVException when the lock file cannot be opened or locked.
    explicit PolicyChangeLock(const QString& recordPath);
    ~PolicyChangeLock();
    PolicyChangeLock(const PolicyChangeLock&) = delete;
    PolicyChangeLock& operator=(const PolicyChangeLock&) = delete;

    // False when another change holds the lock.
    bool held() const { return m_fd.isOpen(); }

private:
    const QByteArray m_path;
    const OwnedFd m_fd;
};
