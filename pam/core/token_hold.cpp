#include "token_hold.h"

#include "module_exceptions.h"
#include "module_log.h"

#include <process_state.h>

// The holds live in the modules' shared state library: holds of this
// module's own would not keep another of our modules in the same process
// from logging in or out on the same token.
TokenHold::TokenHold(const pam_handle_t* pamh, CK_SLOT_ID slot, const void* owner, std::chrono::milliseconds patience)
    : m_slot(slot)
    , m_generation(qzdv_state_generation())
{
    if (qzdv_hold_take(slot, owner, 0) == QZDV_HOLD_TAKEN) {
        return;
    }
    moduleLog(pamh, LOG_DEBUG, "Ожидание окончания работы другого входа с электронным ключом в слоте %lx", slot);
    if (qzdv_hold_take(slot, owner, static_cast<unsigned long>(patience.count())) == QZDV_HOLD_TAKEN) {
        return;
    }
    moduleLog(pamh, LOG_WARNING, "Электронный ключ в слоте %lx занят другим входом дольше %ld мс", slot,
              static_cast<long>(patience.count()));
    throw TokenBusyException();
}

TokenHold::~TokenHold()
{
    qzdv_hold_give_in(m_slot, m_generation);
}
