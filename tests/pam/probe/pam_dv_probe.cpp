// Test-only PAM module. Placed before the module under test it plays an
// earlier module (sets PAM_AUTHTOK, PAM_OLDAUTHTOK or the PIN data); placed
// after it, it reports what the module left behind.
//
// Arguments, applied in order:
//   authtok=V  oldauthtok=V  pin=V   set the item or the PIN data to V
//   report                           send a report through the conversation
//   rc=N                             answer N (default PAM_SUCCESS)

#include "probe_protocol.h"

#include <security/pam_ext.h>
#include <security/pam_modules.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kPinDataName[] = "qz-auth_nopki_pin";

void freeData(pam_handle_t*, void* data, int)
{
    std::free(data);
}

bool readItem(pam_handle_t* pamh, int type, std::string& value)
{
    const void* item = nullptr;
    if (pam_get_item(pamh, type, &item) != PAM_SUCCESS || item == nullptr) {
        return false;
    }
    value = static_cast<const char*>(item);
    return true;
}

void report(pam_handle_t* pamh)
{
    dvprobe::ProbeReport r;
    r.hasAuthtok = readItem(pamh, PAM_AUTHTOK, r.authtok);
    r.hasOldAuthtok = readItem(pamh, PAM_OLDAUTHTOK, r.oldAuthtok);
    const void* pin = nullptr;
    r.hasPin = pam_get_data(pamh, kPinDataName, &pin) == PAM_SUCCESS && pin != nullptr;
    if (r.hasPin) {
        r.pin = static_cast<const char*>(pin);
    }
    pam_info(pamh, "%s", dvprobe::encode(r).c_str());
}

bool startsWith(const char* arg, const char* prefix, const char** value)
{
    const std::size_t n = std::strlen(prefix);
    if (std::strncmp(arg, prefix, n) != 0) {
        return false;
    }
    *value = arg + n;
    return true;
}

int run(pam_handle_t* pamh, int argc, const char** argv)
{
    int rc = PAM_SUCCESS;
    for (int i = 0; i < argc; ++i) {
        const char* value = nullptr;
        if (startsWith(argv[i], "authtok=", &value)) {
            pam_set_item(pamh, PAM_AUTHTOK, value);
        } else if (startsWith(argv[i], "oldauthtok=", &value)) {
            pam_set_item(pamh, PAM_OLDAUTHTOK, value);
        } else if (startsWith(argv[i], "pin=", &value)) {
            pam_set_data(pamh, kPinDataName, strdup(value), freeData);
        } else if (startsWith(argv[i], "rc=", &value)) {
            rc = std::atoi(value);
        } else if (std::strcmp(argv[i], "report") == 0) {
            report(pamh);
        }
    }
    return rc;
}

} // namespace

extern "C" {
PAM_EXTERN int pam_sm_authenticate(pam_handle_t* pamh, int, int argc, const char** argv)
{
    return run(pamh, argc, argv);
}

PAM_EXTERN int pam_sm_setcred(pam_handle_t* pamh, int, int argc, const char** argv)
{
    return run(pamh, argc, argv);
}

// Plays an account module before the module under test (rc=N its verdict).
PAM_EXTERN int pam_sm_acct_mgmt(pam_handle_t* pamh, int, int argc, const char** argv)
{
    return run(pamh, argc, argv);
}

PAM_EXTERN int pam_sm_chauthtok(pam_handle_t* pamh, int flags, int argc, const char** argv)
{
    // Only the second pass of a password change carries the new password.
    if (flags & PAM_PRELIM_CHECK) {
        return PAM_SUCCESS;
    }
    return run(pamh, argc, argv);
}
}
