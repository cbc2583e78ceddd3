/*
 * Keeps the OTP settings as a map of strings seeded with defaults and lays the lines of the
 * settings file over it. Parsing only adds or replaces entries, so a key the file leaves out keeps
 * its default.
 */
#include "otp_settings.h"

#include <fstream>

const char* const kOtpSettingsPath = "/usr/local/etc/qzdrovak/otp-auth.conf";

OtpSettings::OtpSettings()
    : m_values { { "isActive", "false" }, { "host", "" },     { "port", "" },
                 { "systemId", "" },      { "protocol", "" }, { "messagingContext", "" } }
{
}

std::string OtpSettings::value(const std::string& key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

void OtpSettings::set(const std::string& key, const std::string& value)
{
    m_values[key] = value;
}

bool readOtpConfig(OtpSettings& settings)
{
    std::ifstream file(kOtpSettingsPath);
    if (!file.is_open()) {
        return false;
    }
    parseOtpConfig(file, settings);
    return true;
}

void parseOtpConfig(std::istream& in, OtpSettings& settings)
{
    std::string line;
    // Leading white space, empty lines included, goes before each line.
    while (std::getline(in >> std::ws, line)) {
        if (line == "[General]") {
            continue;
        }
        const std::size_t equals = line.find('=');
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". A line such as "host="
        // is skipped, so it cannot blank a value set earlier.
        if (equals == std::string::npos || equals + 1 == line.size()) {
            continue;
        }
        settings.set(line.substr(0, equals), line.substr(equals + 1));
    }
}
