#pragma once

#include <security/pam_modules.h>

#include <cstddef>

// Name of the PAM data under which the logon keeps the PIN for a password
// change later in the same transaction.
extern const char* const kPinDataName;

// Keeps a heap copy of the PIN as PAM data; PAM wipes and frees it when the
// data is replaced or the transaction ends. True when PAM took it.
bool store_pin_to_pam(pam_handle_t* pamh, const char* pin, std::size_t length);
