#include "token_library.h"

#include "module_exceptions.h"

#include <qz_pkcs11_ext.h>

#include <mutex>

namespace {

// The module's only process-wide state: how many transactions use the
// library now, and whether the module initialised it.
struct LibraryUsers
{
    std::mutex mutex;
    unsigned count = 0;
    bool initializedHere = false;
};

LibraryUsers& users()
{
    static LibraryUsers instance;
    return instance;
}

} // namespace

TokenLibraryUse::TokenLibraryUse()
{
    LibraryUsers& library = users();
    const std::lock_guard<std::mutex> lock(library.mutex);
    if (library.count == 0) {
        CK_C_INITIALIZE_ARGS args {};
        args.flags = CKF_OS_LOCKING_OK;
        const CK_RV rv = C_Initialize(&args);
        if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
            QZ_THROW_TOKEN("C_Initialize()", rv);
        }
        // A library that the host process initialised stays initialised for it.
        library.initializedHere = rv == CKR_OK;
    }
    ++library.count;
}

TokenLibraryUse::~TokenLibraryUse()
{
    LibraryUsers& library = users();
    const std::lock_guard<std::mutex> lock(library.mutex);
    if (--library.count == 0 && library.initializedHere) {
        C_Finalize(nullptr);
        library.initializedHere = false;
    }
}
