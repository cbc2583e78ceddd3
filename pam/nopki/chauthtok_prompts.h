#pragma once

#include "module_context.h"
#include "pin_question.h"
#include "secret_string.h"

#include <security/pam_modules.h>

#include <string>

// Questions of the password change, asked through the PAM conversation.

// The profile's password type from the answer to "Тип пароля (manual |
// auto): ": 2 generated, 1 typed; 0 after tries answers that are neither.
int getPasswordType(const ModuleContext& context, int tries);

// The maximum password age as the canonical decimal text (-1..9999) from
// the answer to "Дней до смены пароля (-1 - бессрочно): "; empty after tries
// answers that are no number.
std::string getDaysToChangePassword(const ModuleContext& context, int tries);

// One answer to the days question: an optional sign and decimal digits,
// clamped to -1..9999; false for anything else.
bool parseDaysAnswer(const std::string& answer, std::string& days);

// Asks "Введите новый пароль: " without echo; false when the conversation
// gives no answer at all.
bool askNewPassword(pam_handle_t* pamh, SecretString& password);
