#pragma once

#include <qz_pkcs11_ext.h>

#include <string>

// Test-only writer of logon profiles through the token library, with the
// object layout the configurator writes: the nine attributes in their order,
// then the password through the vendor call. Initialises and finalises the
// library around each call, so a module loaded later finds it as a process
// would at logon.
struct ProfileSpec
{
    std::string user;
    std::string domain;
    std::string password;
    CK_ULONG passwordType = QZ_PASSWORD_TYPE_MANUAL;
};

// Writes count profiles (the same spec) on the token in the slot; throws
// std::runtime_error naming the failed call.
void writeProfiles(CK_SLOT_ID slot, const std::string& pin, const ProfileSpec& spec, int count = 1);
