#pragma once

#include "scripted_conversation.h"
#include "temp_dir.h"

#include <security/pam_appl.h>

#include <string>
#include <vector>

// A private PAM configuration directory for in-process transactions; removed
// with everything in it on destruction.
class PamServiceDir
{
public:
    PamServiceDir();

    const std::string& path() const { return m_dir.path(); }
    // Writes the service file <name> from its lines.
    void write(const std::string& service, const std::vector<std::string>& lines) const;

private:
    TempDir m_dir;
};

// One PAM transaction (pam_start_confdir .. pam_end) on the real libpam.
class PamTransaction
{
public:
    // user may be empty: the modules then ask for it through the conversation.
    PamTransaction(const PamServiceDir& dir, const std::string& service, const std::string& user,
                   ScriptedConversation& conversation);
    ~PamTransaction();
    PamTransaction(const PamTransaction&) = delete;
    PamTransaction& operator=(const PamTransaction&) = delete;

    int authenticate(int flags = 0);
    int setcred(int flags = PAM_ESTABLISH_CRED);
    int chauthtok(int flags = 0);
    int acctMgmt(int flags = 0);
    pam_handle_t* handle() const { return m_pamh; }

private:
    int remember(int rc);

    pam_handle_t* m_pamh = nullptr;
    int m_lastResult = PAM_SUCCESS;
};
