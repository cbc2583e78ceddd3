#include "token_hold.h"

#include "module_log.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// The tokens held now. users counts the holds and waits on a token, so that
// its entry lives only while someone needs it.
struct SlotUse
{
    unsigned users = 0;
    const void* holder = nullptr;
    unsigned depth = 0;
};

class HoldRegistry
{
public:
    static HoldRegistry& instance()
    {
        static HoldRegistry registry;
        return registry;
    }

    void acquire(const pam_handle_t* pamh, CK_SLOT_ID slot, const void* owner)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // std::map keeps this reference valid while other slots come and go.
        SlotUse& use = m_slots[slot];
        ++use.users;
        if (use.holder != nullptr && use.holder != owner) {
            moduleLog(pamh, LOG_DEBUG, "Ожидание окончания работы другого входа с электронным ключом в слоте %lx", slot);
            m_released.wait(lock, [&] { return use.holder == nullptr; });
        }
        use.holder = owner;
        ++use.depth;
    }

    void release(CK_SLOT_ID slot)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_slots.find(slot);
            if (it == m_slots.end()) {
                return;
            }
            if (--it->second.depth == 0) {
                it->second.holder = nullptr;
            }
            if (--it->second.users == 0) {
                m_slots.erase(it);
            }
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<CK_SLOT_ID, SlotUse> m_slots;
};

} // namespace

TokenHold::TokenHold(const pam_handle_t* pamh, CK_SLOT_ID slot, const void* owner)
    : m_slot(slot)
    , m_owner(owner)
{
    HoldRegistry::instance().acquire(pamh, slot, owner);
}

TokenHold::~TokenHold()
{
    HoldRegistry::instance().release(m_slot);
}
