#include "pin_store.h"

#include "secret_string.h"

#include <cstdlib>
#include <cstring>

const char* const kPinDataName = "qz-auth_nopki_pin";

namespace {

void cleanupPin(pam_handle_t*, void* data, int)
{
    wipeAndFree(static_cast<char*>(data));
}

} // namespace

bool store_pin_to_pam(pam_handle_t* pamh, const char* pin, std::size_t length)
{
    char* copy = static_cast<char*>(std::calloc(length + 1, 1));
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, pin, length);
    const int rc = pam_set_data(pamh, kPinDataName, copy, cleanupPin);
    if (rc != PAM_SUCCESS) {
        wipeAndFree(copy);
        return false;
    }
    return true;
}
