// The process's count of the transactions that use the token library.

#include "fork_renewal.h"
#include "process_state.h"

#include <qz_pkcs11_ext.h>

#include <mutex>

namespace {

struct LibraryUsers
{
    std::mutex mutex;
    unsigned long count = 0;
    // Whether one of our transactions initialised the library: only then
    // is it ours to finalise.
    bool initializedHere = false;
};

// At namespace scope, built before the library's first use, so that the
// fork handler never meets it half built.
LibraryUsers g_users;

} // namespace

void renewLibraryUsers()
{
    startAfresh(g_users);
}

extern "C" CK_RV qzdv_library_enter(void)
{
    if (!renewsInForkedChildren()) {
        return CKR_HOST_MEMORY;
    }
    const std::lock_guard<std::mutex> lock(g_users.mutex);
    if (g_users.count == 0) {
        CK_C_INITIALIZE_ARGS args {};
        args.flags = CKF_OS_LOCKING_OK;
        const CK_RV rv = C_Initialize(&args);
        if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
            return rv;
        }
        g_users.initializedHere = rv == CKR_OK;
    }
    ++g_users.count;
    return CKR_OK;
}

extern "C" void qzdv_library_leave_in(unsigned long generation)
{
    if (generation != stateGeneration()) {
        return; // entered before a fork: this process never counted it
    }
    const std::lock_guard<std::mutex> lock(g_users.mutex);
    if (g_users.count == 0) {
        return;
    }
    if (--g_users.count == 0 && g_users.initializedHere) {
        C_Finalize(nullptr);
        g_users.initializedHere = false;
    }
}
