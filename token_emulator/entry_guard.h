// Keeps C++ exceptions from crossing the library's C interface.
#pragma once

#include <p11-kit/pkcs11.h>

#include <new>

namespace qzemu {

template <typename Call>
CK_RV guarded(Call&& call) noexcept
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return CKR_HOST_MEMORY;
    } catch (...) {
        return CKR_GENERAL_ERROR;
    }
}

} // namespace qzemu
