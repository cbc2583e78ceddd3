#pragma once

#include <security/pam_modules.h>

#include <string>
#include <vector>

// The names of the groups the user belongs to, the primary one included, as
// the system's name service sees them. False when the user or the list
// cannot be read; a user without groups gives true and an empty list.
bool userGroups(pam_handle_t* pamh, const std::string& user, std::vector<std::string>& groups);
