/*
 * Writes PAM service files into a private directory and runs transactions against them. Write the
 * service file before constructing a PamTransaction, which starts libpam on that directory by
 * service name. Each step's return code goes through remember(), so that the destructor can hand
 * the last one to pam_end.
 */
#include "pam_transaction.h"

#include <fstream>
#include <stdexcept>
#include <string>

PamServiceDir::PamServiceDir()
    : m_dir("dv-pam")
{
}

void PamServiceDir::write(const std::string& service, const std::vector<std::string>& lines) const
{
    std::ofstream out(path() + "/" + service);
    for (const std::string& line : lines) {
        out << line << '\n';
    }
    // Checked once after the loop: a failed open or an earlier failed line leaves the stream in
    // the failed state.
    if (!out) {
        throw std::runtime_error("cannot write service " + service);
    }
}

PamTransaction::PamTransaction(const PamServiceDir& dir, const std::string& service, const std::string& user,
                               ScriptedConversation& conversation)
{
    const int rc = pam_start_confdir(service.c_str(), user.empty() ? nullptr : user.c_str(), conversation.conv(),
                                     dir.path().c_str(), &m_pamh);
    if (rc != PAM_SUCCESS) {
        throw std::runtime_error("pam_start_confdir failed: " + std::to_string(rc));
    }
}

PamTransaction::~PamTransaction()
{
    // pam_end passes this status to the cleanup functions of data the modules stored, which may
    // act on how the transaction ended.
    pam_end(m_pamh, m_lastResult);
}

int PamTransaction::remember(int rc)
{
    m_lastResult = rc;
    return rc;
}

int PamTransaction::authenticate(int flags)
{
    return remember(pam_authenticate(m_pamh, flags));
}

int PamTransaction::setcred(int flags)
{
    return remember(pam_setcred(m_pamh, flags));
}

int PamTransaction::chauthtok(int flags)
{
    return remember(pam_chauthtok(m_pamh, flags));
}

int PamTransaction::acctMgmt(int flags)
{
    return remember(pam_acct_mgmt(m_pamh, flags));
}
