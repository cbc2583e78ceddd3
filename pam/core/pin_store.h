#pragma once

#include "secret_string.h"

#include <qz_pkcs11_ext.h>
#include <security/pam_modules.h>

#include <cstddef>
#include <string>

// Name of the PAM data under which the logon keeps the PIN for a password
// change later in the same transaction: the PIN alone, NUL-terminated.
extern const char* const kPinDataName;

// Whom a kept PIN was checked for: the user (as the profile search names
// it) and the token, by slot and serial (a slot may hold another token by
// the time the PIN is used).
struct PinOwner
{
    std::string user;
    CK_SLOT_ID slot = 0;
    std::string serial;

    bool operator==(const PinOwner& other) const
    {
        return user == other.user && slot == other.slot && serial == other.serial;
    }
};

// Keeps a heap copy of the PIN as PAM data, bound to its owner; PAM wipes
// and frees it when the data is replaced or the transaction ends. True when
// PAM took it.
bool store_pin_to_pam(pam_handle_t* pamh, const char* pin, std::size_t length, const PinOwner& owner);

// The kept PIN when it was checked for exactly this owner; false (pin left
// alone) when none is kept or it belongs to another user or token, whose
// PIN counter it must never be spent on.
bool keptPinFor(const pam_handle_t* pamh, const PinOwner& owner, SecretString& pin);

// Forgets the kept PIN and its owner. Only data that is there is replaced,
// which cannot fail (libpam allocates only for a name it does not hold yet).
void dropKeptPin(pam_handle_t* pamh);
