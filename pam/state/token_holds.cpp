// Which transaction of the process holds each token, and who waits for it.

#include "fork_renewal.h"
#include "process_state.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// One token's holder and the transactions that need it. users counts the
// takes and the waits, so that the entry lives only while someone needs it.
struct SlotUse
{
    unsigned long users = 0;
    unsigned long waiters = 0;
    const void* holder = nullptr;
    unsigned long depth = 0;
};

class HeldTokens
{
public:
    int take(CK_SLOT_ID slot, const void* owner, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // std::map keeps this reference valid while other slots come and go.
        SlotUse& use = m_slots[slot];
        ++use.users;
        if (use.holder != nullptr && use.holder != owner) {
            ++use.waiters;
            const bool free = m_released.wait_for(lock, timeout, [&] { return use.holder == nullptr; });
            --use.waiters;
            if (!free) {
                forget(slot, use);
                return QZDV_HOLD_BUSY;
            }
        }
        use.holder = owner;
        ++use.depth;
        return QZDV_HOLD_TAKEN;
    }

    void give(CK_SLOT_ID slot)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_slots.find(slot);
            if (it == m_slots.end() || it->second.depth == 0) {
                return;
            }
            if (--it->second.depth == 0) {
                it->second.holder = nullptr;
            }
            forget(slot, it->second);
        }
        m_released.notify_all();
    }

    unsigned long waiters(CK_SLOT_ID slot)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_slots.find(slot);
        return it == m_slots.end() ? 0 : it->second.waiters;
    }

private:
    // One user fewer; the entry goes with the last.
    void forget(CK_SLOT_ID slot, SlotUse& use)
    {
        if (--use.users == 0) {
            m_slots.erase(slot);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<CK_SLOT_ID, SlotUse> m_slots;
};

// At namespace scope, built when the library is loaded, so that the fork
// handler never meets it half built.
HeldTokens g_tokens;

} // namespace

void renewHeldTokens()
{
    startAfresh(g_tokens);
}

extern "C" int qzdv_hold_take(CK_SLOT_ID slot, const void* owner, unsigned long timeout_ms)
{
    return g_tokens.take(slot, owner, std::chrono::milliseconds(timeout_ms));
}

extern "C" void qzdv_hold_give_in(CK_SLOT_ID slot, unsigned long generation)
{
    if (generation != stateGeneration()) {
        return; // taken before a fork: no holder in this process
    }
    g_tokens.give(slot);
}

extern "C" unsigned long qzdv_hold_waiters(CK_SLOT_ID slot)
{
    return g_tokens.waiters(slot);
}
