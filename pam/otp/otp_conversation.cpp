/*
 * Carries texts between the logon and the user over the PAM conversation.
 */
#include "otp_conversation.h"

#include <security/pam_ext.h>

void tellUser(const ModuleContext& context, const std::string& text)
{
    // The text is passed as an argument, not as the format, so a '%' in it is harmless.
    userError(context, "%s", text.c_str());
}

SecretString askUser(pam_handle_t* pamh, int style, const std::string& prompt)
{
    char* answer = nullptr;
    if (pam_prompt(pamh, style, &answer, "%s", prompt.c_str()) != PAM_SUCCESS || answer == nullptr) {
        wipeAndFree(answer);
        return SecretString();
    }
    SecretString text(answer);
    wipeAndFree(answer);
    return text;
}
