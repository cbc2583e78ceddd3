#include "pin_question.h"

#include "module_log.h"

#include <security/pam_ext.h>

bool askHidden(pam_handle_t* pamh, const std::string& question, SecretString& answer)
{
    char* reply = nullptr;
    const int rc = pam_prompt(pamh, PAM_PROMPT_ECHO_OFF, &reply, "%s", question.c_str());
    if (rc != PAM_SUCCESS || reply == nullptr) {
        wipeAndFree(reply);
        return false;
    }
    answer = SecretString(reply);
    wipeAndFree(reply);
    return true;
}

bool askPin(pam_handle_t* pamh, const std::string& label, SecretString& pin)
{
    // The label is the token's to choose: escaped, so that a token cannot
    // write lines of its own or control codes on the user's terminal.
    return askHidden(pamh, "Укажите PIN для " + escapedForLog(label) + ": ", pin);
}

bool logonPin(const ModuleContext& context, const std::string& label, SecretString& pin)
{
    const void* item = nullptr;
    const int rc = pam_get_item(context.pamh, PAM_AUTHTOK, &item);
    if (rc == PAM_SUCCESS && item != nullptr) {
        if (context.params.debug) {
            moduleLog(context.pamh, LOG_ERR, "Из хранилища!");
        }
        pin = SecretString(static_cast<const char*>(item));
        return true;
    }
    if (context.params.debug) {
        // Only reached without a usable item, so no PIN can show here.
        moduleLog(context.pamh, LOG_ERR, "Запрашиваем PIN-код! Ошибка при получении: %d. PIN: %s", rc, orNull(nullptr));
    }
    return askPin(context.pamh, label, pin);
}

bool userUnchanged(const pam_handle_t* pamh, const std::string& user)
{
    const void* item = nullptr;
    return pam_get_item(pamh, PAM_USER, &item) == PAM_SUCCESS && item != nullptr
        && user == static_cast<const char*>(item);
}
