/*
 * Works out a logon's domain by cutting the user and host names at their first separator and
 * lower-casing what follows, independently of the process locale.
 */
#include "logon_domain.h"

#include <locale>

namespace {

std::string toLowerClassic(std::string text)
{
    const std::locale& classic = std::locale::classic();
    for (char& c : text) {
        c = std::tolower(c, classic);
    }
    return text;
}

} // namespace

std::string get_domain_from(const std::string& text, char separator)
{
    const std::size_t pos = text.find(separator);
    if (pos == std::string::npos || pos + 1 >= text.size()) {
        return std::string();
    }
    return text.substr(pos + 1);
}

std::string get_domain(const std::string& user, const std::string& host)
{
    const std::string userDomain = toLowerClassic(get_domain_from(user, '@'));
    const std::string hostDomain = toLowerClassic(get_domain_from(host, '.'));
    if (user.find('@') != std::string::npos && !userDomain.empty()) {
        return userDomain;
    }
    // A host without a dot, such as "WS1", comes back exactly as given, case included.
    if (hostDomain.empty()) {
        return host;
    }
    return hostDomain;
}
