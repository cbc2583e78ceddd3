/*
 * Asks the password-change questions through the PAM conversation and turns the replies into
 * checked values. The type and days questions share one echoed helper and repeat up to tries
 * times, with an error shown after each unusable reply. The new password is asked once, without
 * echo.
 */
#include "chauthtok_prompts.h"

#include "password_file_editor.h"

#include <security/pam_ext.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

const int kMinDays = -1;
const int kMaxDays = 9999;

// One echoed question; false when the conversation gives no answer.
bool askEchoed(pam_handle_t* pamh, const char* question, std::string& answer)
{
    char* reply = nullptr;
    const int rc = pam_prompt(pamh, PAM_PROMPT_ECHO_ON, &reply, "%s", question);
    if (rc != PAM_SUCCESS || reply == nullptr) {
        // The reply is heap memory the caller must free; freeing null is harmless.
        std::free(reply);
        return false;
    }
    answer = reply;
    std::free(reply);
    return true;
}

int passwordTypeOf(const std::string& answer)
{
    // Matching is exact, so "Auto" is refused. The Latin and Cyrillic "a" look alike but are
    // different characters, hence both are listed.
    for (const char* word : { "auto", "a", "авто", "а" }) {
        if (answer == word) {
            return 2;
        }
    }
    for (const char* word : { "manual", "m", "ручной", "мануал", "р", "м" }) {
        if (answer == word) {
            return 1;
        }
    }
    return 0;
}

} // namespace

int getPasswordType(const ModuleContext& context, int tries)
{
    for (int attempt = 0; attempt < tries; ++attempt) {
        std::string answer;
        // A failed conversation counts as a wrong answer and uses up an attempt.
        const int type = askEchoed(context.pamh, "Тип пароля (manual | auto): ", answer) ? passwordTypeOf(answer) : 0;
        if (type != 0) {
            return type;
        }
        userError(context, "%s", "Некорректный тип пароля");
    }
    return 0;
}

bool parseDaysAnswer(const std::string& answer, std::string& days)
{
    int value = 0;
    if (!PasswordFileEditor::parseDays(answer, value)) {
        return false;
    }
    // Out-of-range numbers are clamped, not refused: 20000 becomes "9999" and -5 becomes "-1".
    days = std::to_string(std::min(std::max(value, kMinDays), kMaxDays));
    return true;
}

std::string getDaysToChangePassword(const ModuleContext& context, int tries)
{
    for (int attempt = 0; attempt < tries; ++attempt) {
        std::string answer;
        std::string days;
        if (askEchoed(context.pamh, "Дней до смены пароля (-1 - бессрочно): ", answer) && parseDaysAnswer(answer, days)) {
            return days;
        }
        userError(context, "%s", "Некорректный период смены пароля");
    }
    return std::string();
}

bool askNewPassword(pam_handle_t* pamh, SecretString& password)
{
    return askHidden(pamh, "Введите новый пароль: ", password);
}
