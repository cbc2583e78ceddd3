#include "otp_gate.h"

#include "otp_host.h"
#include "token_object_finder.h"

#include <fstream>
#include <sys/stat.h>

namespace {

const char kSystemAuth[] = "/etc/pam.d/system-auth";
const char kCommonAuth[] = "/etc/pam.d/common-auth";

bool exists(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0;
}

bool containsText(const std::string& line, const char* text)
{
    return line.find(text) != std::string::npos;
}

// The part of a PAM file line that libpam reads: a '#' starts a comment that
// runs to the end of the line, so a commented-out include is no include.
std::string activePart(const std::string& line)
{
    return line.substr(0, line.find('#'));
}

// The distribution by its release files, in the order the configurator
// decides it; the first that exists wins.
bool isDebianFamily()
{
    static const struct
    {
        const char* path;
        bool debian;
    } releaseFiles[] = {
        { "/etc/astra_version", true },       { "/etc/redos-release", false },
        { "/etc/rosa-release", false },       { "/etc/altlinux-release", false },
        { "/etc/osnova_version", true },
    };
    for (const auto& release : releaseFiles) {
        if (exists(release.path)) {
            return release.debian;
        }
    }
    std::ifstream osRelease("/etc/os-release");
    std::string line;
    while (std::getline(osRelease, line)) {
        if (containsText(line, "Ubuntu 20.04")) {
            return true;
        }
    }
    return false;
}

bool tokenHoldsUserObject(const pam_handle_t* pamh, const std::string& user)
{
    TokenObjectFinder finder(pamh);
    const TokenObjectFinder::Object object(user, otpHostDomain());
    return finder.findCert(object) || finder.findProfile(object);
}

} // namespace

std::string tokenLogonAuthFile()
{
    return isDebianFamily() ? kCommonAuth : kSystemAuth;
}

int checkTokenLogonGate(const pam_handle_t* pamh, const OtpSettings& settings, const std::string& user)
{
    if (settings.value("isActive") == "false") {
        return 0;
    }
    std::ifstream file(tokenLogonAuthFile());
    if (!file.is_open()) {
        return 1;
    }
    std::string text;
    while (std::getline(file, text)) {
        const std::string line = activePart(text);
        if (containsText(line, "qz-tf-net-auth_otp")) {
            return 1;
        }
        // The network certificate and network no-PKI includes alike.
        if (containsText(line, "qz-tf-net-auth") && tokenHoldsUserObject(pamh, user)) {
            return 0;
        }
    }
    return 1;
}
