#pragma once

#include "module_context.h"
#include "password_file_editor.h"
#include "qz_auth_nopki.h"
#include "secret_string.h"

#include <security/pam_modules.h>

#include <string>

// One call of the no-PKI module's password change: the preliminary phase
// finds the profile and the PIN and changes nothing; the update phase writes
// a new password into the profile on the token (and, for root, the user's
// logon policy and maximum password age) and hands it to the next module as
// PAM_AUTHTOK.
class NoPkiPasswordChange
{
public:
    NoPkiPasswordChange(const ModuleContext& context, const PasswordFileEditor& files);

    // The PAM result of the call. A failed call never leaves the PIN, or a
    // password the token did not take, in PAM_AUTHTOK for the next module.
    int run();

private:
    int change();
    int changeOnToken(QZAuthNoPKI& auth, const std::string& user, const std::string& host);
    // The PIN this logon kept for the user on this token, else asked (first
    // phase) or taken from PAM_AUTHTOK where the first phase left it.
    SecretString get_pin(const QZAuthNoPKI& auth, const std::string& user);
    int changeExpired(const QZAuthNoPKI& auth, CK_ULONG type, const SecretString& oldPassword,
                      SecretString& newPassword);
    int reconfigureAsRoot(const QZAuthNoPKI& auth, const std::string& user, SecretString& newPassword);
    bool setLogonPolicyOnlyPin(const std::string& user) const;
    // True in the services of the batch password tools, where no person
    // answers the questions.
    bool isBatchService() const;
    int refuse(const char* userMessage, const char* logLine) const;
    bool setItem(int type, const SecretString& value) const;

    const ModuleContext& m_context;
    pam_handle_t* m_pamh;
    const params_st& m_params;
    const PasswordFileEditor& m_files;
    bool m_preliminary;
    bool m_update;
    bool m_expired;
    bool m_root;
    bool m_pinInAuthtok = false;
};
