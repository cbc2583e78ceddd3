// The start of the remote-desktop session: the token library is initialised
// on a pool task behind the shared wait dialog, so the session's windows are
// painted however long the library takes. The library is held up by taking
// its store's lock from here; only the wait dialog, seen while the lock is
// held, lets it go on.
#include "emulated_token.h"
#include "modal_watcher.h"

#include "custommessagebox.h"
#include "executor.h"
#include "freerdp_executor.h"
#include "waitrequestdialog.h"

#include <gtest/gtest.h>

#include <QInputDialog>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString Pin = QStringLiteral("12345678");

// The emulator's store lock, held exclusively until release(), by the test or,
// should the GUI thread never get to it, by a watchdog after a limit only a
// blocked GUI thread reaches.
class StoreLockHolder
{
public:
    explicit StoreLockHolder(const QByteArray& lockPath)
        : m_fd(::open(lockPath.constData(), O_RDWR | O_CLOEXEC))
    {
        m_locked = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
        if (m_locked)
            m_watchdog = std::thread([this] { watch(); });
    }
    ~StoreLockHolder()
    {
        release();
        if (m_watchdog.joinable())
            m_watchdog.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StoreLockHolder(const StoreLockHolder&) = delete;
    StoreLockHolder& operator=(const StoreLockHolder&) = delete;

    bool locked() const { return m_locked; }
    // Whether the test (not the watchdog) let the library go on.
    bool releasedInTime() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_releasedInTime;
    }
    bool released() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_released;
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        unlock(true);
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        if (!m_changed.wait_for(guard, std::chrono::seconds(60), [this] { return m_released; }))
            unlock(false);
    }
    void unlock(bool inTime)
    {
        if (m_released)
            return;
        ::flock(m_fd, LOCK_UN);
        m_released = true;
        m_releasedInTime = inTime;
        m_changed.notify_all();
    }

    int m_fd;
    bool m_locked = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    bool m_releasedInTime = false;
    std::thread m_watchdog;
};

TEST(FreeRdpSessionStart, TokenLibraryStartsOnAPoolTaskBehindTheWaitDialog)
{
    EmulatedTokenStore store;
    ASSERT_TRUE(store.isReady());
    const CK_SLOT_ID slot = store.addToken(QStringLiteral("Orvane Lumen"), Pin);
    // A fault that matches no call: while the store holds one, every library
    // call, C_Initialize among them, reads the faults under the store's lock.
    store.fault(QStringLiteral("C_NoSuchCall"), CKR_GENERAL_ERROR);
    StoreLockHolder lock(qgetenv("QZPKCS11_EMULATOR_STORE") + "/lock");
    ASSERT_TRUE(lock.locked());

    QString waitText;
    bool waitShownWhileHeldUp = false;
    bool pinAsked = false;
    bool waitHiddenAtPin = false;
    QStringList boxes;
    ModalWatcher watcher([&](QDialog* dialog) {
        if (auto* wait = qobject_cast<WaitRequestDialog*>(dialog)) {
            waitText = wait->text();
            waitShownWhileHeldUp = !lock.released();
            lock.release();
        } else if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
            pinAsked = true;
            waitHiddenAtPin = !sharedWaitDialog()->isVisible();
            input->reject();
        } else if (qobject_cast<CustomMessageBox*>(dialog)) {
            boxes << dialog->windowTitle();
            dialog->accept();
        }
    });

    FreeRDPExecutor executor(QStringLiteral("alice"), QStringLiteral("10.0.0.5"), QStringLiteral("EXAMPLE"),
                             QString(), slot, true, false);
    int status = -1;
    try {
        executor.execute();
        ADD_FAILURE() << "the executor returned instead of ending the chain";
    } catch (const ChainEnd& end) {
        status = end.status;
    }

    EXPECT_TRUE(lock.releasedInTime()) << "the GUI thread was blocked while the library started";
    EXPECT_TRUE(waitShownWhileHeldUp);
    EXPECT_EQ(waitText, QStringLiteral("Инициализация..."));
    // The library started once let go: the token was found and the PIN
    // asked, with the wait dialog gone; the cancelled PIN ends with 0.
    EXPECT_TRUE(pinAsked);
    EXPECT_TRUE(waitHiddenAtPin);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(status, 0);
}

} // namespace
