#include "token_library.h"

#include "module_exceptions.h"

#include <process_state.h>

// The count lives in the modules' shared state library: a count of this
// module's own would let it finalise the library under another module's
// open sessions.
TokenLibraryUse::TokenLibraryUse()
    : m_generation(qzdv_state_generation())
{
    const CK_RV rv = qzdv_library_enter();
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_Initialize()", rv);
    }
}

TokenLibraryUse::~TokenLibraryUse()
{
    qzdv_library_leave_in(m_generation);
}
