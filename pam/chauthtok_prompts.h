#pragma once

#include "secret_string.h"

#include <security/pam_modules.h>

#include <string>

// Questions of the password change, asked through the PAM conversation.

// The profile's password type from the answer to "Тип пароля (manual |
// auto): ": 2 generated, 1 typed; 0 after tries answers that are neither.
int getPasswordType(pam_handle_t* pamh, int tries);

// The maximum password age as the canonical decimal text (-1..9999) from
// the answer to "Дней до смены пароля (-1 - бессрочно): "; empty after tries
// answers that are no number.
std::string getDaysToChangePassword(pam_handle_t* pamh, int tries);

// One answer to the days question: an optional sign and decimal digits,
// clamped to -1..9999; false for anything else.
bool parseDaysAnswer(const std::string& answer, std::string& days);

// Asks the question without echo; false when the conversation gives no
// answer at all (an empty answer is an answer).
bool askHidden(pam_handle_t* pamh, const std::string& question, SecretString& answer);

// Asks "Введите новый пароль: " without echo; false when the conversation
// gives no answer at all.
bool askNewPassword(pam_handle_t* pamh, SecretString& password);
