// The process's count of the transactions that use the token library.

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

LibraryUsers& users()
{
    static LibraryUsers instance;
    return instance;
}

} // namespace

extern "C" CK_RV qzdv_library_enter(void)
{
    LibraryUsers& library = users();
    const std::lock_guard<std::mutex> lock(library.mutex);
    if (library.count == 0) {
        CK_C_INITIALIZE_ARGS args {};
        args.flags = CKF_OS_LOCKING_OK;
        const CK_RV rv = C_Initialize(&args);
        if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
            return rv;
        }
        library.initializedHere = rv == CKR_OK;
    }
    ++library.count;
    return CKR_OK;
}

extern "C" void qzdv_library_leave(void)
{
    LibraryUsers& library = users();
    const std::lock_guard<std::mutex> lock(library.mutex);
    if (library.count == 0) {
        return;
    }
    if (--library.count == 0 && library.initializedHere) {
        C_Finalize(nullptr);
        library.initializedHere = false;
    }
}
