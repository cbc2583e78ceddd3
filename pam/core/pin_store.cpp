/*
 * Keeps a checked PIN on the PAM handle together with a separate record of its owner, and returns
 * it only for an equal owner. Storing drops the old pair, then writes the owner, then the PIN,
 * undoing the pair if the PIN cannot be kept. Each item carries its own cleanup function, which
 * PAM runs on replacement or at the end of the transaction.
 */
#include "pin_store.h"

#include <cstdlib>
#include <cstring>
#include <memory>

const char* const kPinDataName = "qz-auth_nopki_pin";

namespace {

// The owner apart from the PIN, so that the PIN data keeps its plain form.
const char kPinOwnerDataName[] = "qz-auth_nopki_pin_owner";

void cleanupPin(pam_handle_t*, void* data, int)
{
    wipeAndFree(static_cast<char*>(data));
}

void cleanupOwner(pam_handle_t*, void* data, int)
{
    // The temporary unique_ptr deletes the owner at the end of this statement.
    std::unique_ptr<PinOwner>(static_cast<PinOwner*>(data));
}

const void* dataOf(const pam_handle_t* pamh, const char* name)
{
    const void* data = nullptr;
    return pam_get_data(pamh, name, &data) == PAM_SUCCESS ? data : nullptr;
}

void dropData(pam_handle_t* pamh, const char* name)
{
    if (dataOf(pamh, name) != nullptr) {
        // Replacing the item makes PAM run its cleanup, which wipes the PIN or deletes the owner.
        pam_set_data(pamh, name, nullptr, nullptr);
    }
}

bool storeOwner(pam_handle_t* pamh, const PinOwner& owner)
{
    std::unique_ptr<PinOwner> copy = std::make_unique<PinOwner>(owner);
    // Until PAM accepts the copy it still belongs to the unique_ptr, which frees it on failure.
    if (pam_set_data(pamh, kPinOwnerDataName, copy.get(), cleanupOwner) != PAM_SUCCESS) {
        return false;
    }
    copy.release(); // PAM owns it now
    return true;
}

} // namespace

bool store_pin_to_pam(pam_handle_t* pamh, const char* pin, std::size_t length, const PinOwner& owner)
{
    // The PIN of an earlier logon must not stay behind under the new owner.
    dropKeptPin(pamh);
    if (!storeOwner(pamh, owner)) {
        return false;
    }
    // One zeroed byte more than the PIN terminates it: a PIN of 4 characters takes 5 bytes.
    char* copy = static_cast<char*>(std::calloc(length + 1, 1));
    if (copy == nullptr) {
        dropKeptPin(pamh);
        return false;
    }
    std::memcpy(copy, pin, length);
    if (pam_set_data(pamh, kPinDataName, copy, cleanupPin) != PAM_SUCCESS) {
        // PAM did not take the copy, so its cleanup will not run and the PIN is wiped here.
        wipeAndFree(copy);
        dropKeptPin(pamh);
        return false;
    }
    return true;
}

bool keptPinFor(const pam_handle_t* pamh, const PinOwner& owner, SecretString& pin)
{
    const auto* keptOwner = static_cast<const PinOwner*>(dataOf(pamh, kPinOwnerDataName));
    const auto* kept = static_cast<const char*>(dataOf(pamh, kPinDataName));
    if (keptOwner == nullptr || kept == nullptr || !(*keptOwner == owner)) {
        return false;
    }
    pin = SecretString(kept);
    return true;
}

void dropKeptPin(pam_handle_t* pamh)
{
    dropData(pamh, kPinDataName);
    dropData(pamh, kPinOwnerDataName);
}
