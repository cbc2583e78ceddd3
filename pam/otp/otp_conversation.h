#pragma once

#include "module_context.h"
#include "secret_string.h"

#include <security/pam_modules.h>

#include <string>

// Shows the user an error message through the conversation, unless the
// call is silent.
void tellUser(const ModuleContext& context, const std::string& text);

// Asks the user; a conversation that gives no answer at all counts as an
// empty answer.
SecretString askUser(pam_handle_t* pamh, int style, const std::string& prompt);
