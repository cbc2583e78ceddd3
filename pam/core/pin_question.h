#pragma once

#include "module_context.h"
#include "secret_string.h"

#include <security/pam_modules.h>

#include <string>

// Asks the question without echo; false when the conversation gives no
// answer at all (an empty answer is an answer).
bool askHidden(pam_handle_t* pamh, const std::string& question, SecretString& answer);

// Asks "Укажите PIN для <label>: " without echo, the one PIN question of the
// modules, with the label escaped as for a log line; false when the
// conversation gives no answer at all.
bool askPin(pam_handle_t* pamh, const std::string& label, SecretString& pin);

// The PIN of a token logon: PAM_AUTHTOK when an earlier module set it,
// otherwise asked; false when asked and not answered.
bool logonPin(const ModuleContext& context, const std::string& label, SecretString& pin);

// Whether PAM_USER still names user. The host may change it while a
// question waits for its answer; a logon then belongs to neither name.
bool userUnchanged(const pam_handle_t* pamh, const std::string& user);
