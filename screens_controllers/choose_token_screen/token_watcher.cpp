#include "token_watcher.h"

#include "logger.h"
#include "pkcs11_errors.h"
#include "qz_pkcs11_ext.h"

#include <QThread>

#include <chrono>

TokenWatcher::TokenWatcher(QObject* parent) : QObject(parent)
{
}

void TokenWatcher::arm()
{
    std::lock_guard<std::mutex> lock(m_stopMutex);
    m_stopRequested = false;
}

bool TokenWatcher::isActive() const
{
    return m_active;
}

void TokenWatcher::acknowledgeUpdate()
{
    m_updatePending = false;
}

void TokenWatcher::startWatcher()
{
    if (m_active.exchange(true))
        return;
    unsigned long lastResult = CKR_NO_EVENT;
    while (!m_stopRequested) {
        pollOnce(lastResult);
        if (!waitForNextPoll())
            break;
    }
    finish();
}

void TokenWatcher::stopWatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopRequested = true;
    }
    m_stopCondition.notify_all();
}

void TokenWatcher::pollOnce(unsigned long& lastResult)
{
    CK_SLOT_ID slot = 0;
    const CK_RV rv = C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr);
    const bool repeatedFailure = rv != CKR_OK && rv != CKR_NO_EVENT && rv == lastResult;
    const bool firstFailure = rv != CKR_OK && rv != CKR_NO_EVENT && rv != lastResult;
    lastResult = rv;
    if (rv == CKR_NO_EVENT || repeatedFailure)
        return;
    // A library that fails every poll (one without slot events, or one that
    // lost its readers) would otherwise have the GUI re-read the token list
    // ten times a second; the first failure of a run is enough to show the
    // state the library is in.
    if (firstFailure)
        log(LogWarning, pkcs11ErrorMessage(tr("Ошибка ожидания событий слотов. Код возврата: %1 (%2)"), rv));
    requestUpdate();
}

void TokenWatcher::requestUpdate()
{
    if (!m_updatePending.exchange(true))
        emit tokenListUpdate();
}

bool TokenWatcher::waitForNextPoll()
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    return !m_stopCondition.wait_for(lock, std::chrono::milliseconds(kPollIntervalMsecs),
                                     [this] { return m_stopRequested.load(); });
}

void TokenWatcher::finish()
{
    m_active = false;
    // The loop runs inside the slot that the thread's started() signal
    // calls, so the event loop has not begun yet: exit() now makes exec()
    // return at once and the thread end.
    thread()->exit(0);
}
