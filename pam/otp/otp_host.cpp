/*
 * Reads the host name and the network addresses through system calls and builds from them the
 * texts that identify user and machine to the server. Nothing is cached, so each call sees the
 * current state. A failed lookup yields an empty part in the result instead of an error.
 */
#include "otp_host.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <memory>

namespace {

const std::size_t kHostNameBufferSize = 1024;

std::string hostName()
{
    char buffer[kHostNameBufferSize] = {};
    // One byte is held back: gethostname() may truncate without a NUL, and the zeroed last byte
    // then ends the string.
    if (gethostname(buffer, sizeof(buffer) - 1) != 0) {
        return std::string();
    }
    return buffer;
}

struct InterfaceListDeleter
{
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

bool isUsableAddress(const ifaddrs& entry)
{
    // Interfaces without an address are listed with a null pointer, so this test must precede the
    // reading of the family.
    if (entry.ifa_addr == nullptr || (entry.ifa_flags & IFF_LOOPBACK) != 0 || (entry.ifa_flags & IFF_UP) == 0) {
        return false;
    }
    const int family = entry.ifa_addr->sa_family;
    if (family == AF_INET) {
        return true;
    }
    if (family != AF_INET6) {
        return false;
    }
    const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(entry.ifa_addr)->sin6_addr;
    return !IN6_IS_ADDR_LINKLOCAL(&address) && !IN6_IS_ADDR_MC_LINKLOCAL(&address);
}

std::string numericAddress(const sockaddr* address)
{
    // Only IPv4 and IPv6 entries pass isUsableAddress(), so whatever is not AF_INET here is IPv6.
    const socklen_t length = address->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    char text[NI_MAXHOST] = {};
    if (getnameinfo(address, length, text, sizeof(text), nullptr, 0, NI_NUMERICHOST) != 0) {
        return std::string();
    }
    return text;
}

} // namespace

std::string otpHostDomain()
{
    const std::string host = hostName();
    const std::size_t dot = host.find('.');
    // For example, pc1.corp.local gives corp.local.
    return dot == std::string::npos ? std::string() : host.substr(dot + 1);
}

std::string otpServerUserName(const std::string& user)
{
    // The backslash stays when the domain is empty: ivan becomes \ivan.
    return otpHostDomain() + "\\" + user;
}

std::string firstHostAddress()
{
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        return std::string();
    }
    const std::unique_ptr<ifaddrs, InterfaceListDeleter> list(raw);
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if (!isUsableAddress(*entry)) {
            continue;
        }
        const std::string text = numericAddress(entry->ifa_addr);
        if (!text.empty()) {
            return text;
        }
    }
    return std::string();
}

std::string otpMetadata()
{
    return hostName() + "\n;" + firstHostAddress() + "\n";
}
