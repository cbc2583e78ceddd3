#pragma once

#include "pam_transaction.h"
#include "profile_writer.h"
#include "scripted_conversation.h"
#include "token_store.h"

#include <security/pam_appl.h>

#include <string>
#include <vector>

// A lone module that answers PAM_IGNORE leaves libpam without a verdict;
// pam_authenticate then reports this code.
constexpr int kModuleIgnored = PAM_PERM_DENIED;

// Runs one module of ours through the real libpam: a private service
// directory whose service names the module by its build path, optionally the
// probe module before it (as an earlier module of the stack) and always the
// probe after it, which reports PAM_AUTHTOK, PAM_OLDAUTHTOK and the PIN data.
class ModuleHarness
{
public:
    explicit ModuleHarness(std::string modulePath);

    TokenStore tokens;
    PamServiceDir dir;
    ScriptedConversation conversation;

    static const char* const kService;

    // The service: [probe <probeBefore>], the module with args, probe report.
    void writeService(const std::vector<std::string>& args, const std::string& probeBefore = std::string());
    // One transaction with that service; the result of pam_authenticate.
    int authenticate(const std::string& user, const std::vector<std::string>& args = {},
                     const std::string& probeBefore = std::string());
    // What the probe after the module saw in the last transaction (all
    // absent when it did not run).
    const dvprobe::ProbeReport& reportAfter() const { return m_lastReport; }

    // The machine's host name as the module sees it (upper-cased), and its
    // first label: the domain of a local profile for this machine.
    static std::string upperHost();
    static std::string localDomain();

private:
    std::string m_modulePath;
    dvprobe::ProbeReport m_lastReport;
};
