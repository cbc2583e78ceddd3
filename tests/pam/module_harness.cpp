/*
 * Writes a service file around the module under test, runs one authentication through libpam and
 * keeps the report of the probe that follows the module. The host name helpers give tests the
 * names to put in a profile.
 */
#include "module_harness.h"

#include <cctype>
#include <climits>
#include <unistd.h>

const char* const ModuleHarness::kService = "dv-module-test";

ModuleHarness::ModuleHarness(std::string modulePath)
    : m_modulePath(std::move(modulePath))
{
}

void ModuleHarness::writeService(const std::vector<std::string>& args, const std::string& probeBefore)
{
    std::vector<std::string> lines;
    if (!probeBefore.empty()) {
        lines.push_back(std::string("auth [default=ignore] ") + DV_PAM_PROBE_MODULE + " " + probeBefore);
    }
    // With "bad" a failure decides the result but libpam still goes on down the stack, so the
    // probe reports after a refusal as well.
    std::string moduleLine = "auth [success=ok ignore=ignore default=bad] " + m_modulePath;
    for (const std::string& arg : args) {
        moduleLine += " " + arg;
    }
    lines.push_back(moduleLine);
    lines.push_back(std::string("auth [default=ignore] ") + DV_PAM_PROBE_MODULE + " report");
    lines.push_back(std::string("account [default=ignore] ") + DV_PAM_PROBE_MODULE);
    lines.push_back(std::string("password [default=ignore] ") + DV_PAM_PROBE_MODULE + " report");
    dir.write(kService, lines);
}

int ModuleHarness::authenticate(const std::string& user, const std::vector<std::string>& args,
                                const std::string& probeBefore)
{
    writeService(args, probeBefore);
    // The conversation keeps reports across transactions. If the count has not grown, the last one
    // belongs to an earlier run and an empty report is stored instead.
    const std::size_t reportsBefore = conversation.probeReports().size();
    int rc = PAM_SYSTEM_ERR;
    {
        PamTransaction pam(dir, kService, user, conversation);
        rc = pam.authenticate();
    }
    m_lastReport = conversation.probeReports().size() > reportsBefore ? conversation.probeReports().back()
                                                                      : dvprobe::ProbeReport();
    return rc;
}

std::string ModuleHarness::upperHost()
{
    char buffer[HOST_NAME_MAX + 1] = {};
    gethostname(buffer, sizeof(buffer));
    // gethostname may leave a truncated name without a terminator.
    buffer[HOST_NAME_MAX] = '\0';
    std::string host = buffer;
    for (char& c : host) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return host;
}

std::string ModuleHarness::localDomain()
{
    const std::string host = upperHost();
    // Without a dot, find gives npos and the whole name is kept; "PC1.CORP" becomes "PC1".
    return host.substr(0, host.find('.'));
}
