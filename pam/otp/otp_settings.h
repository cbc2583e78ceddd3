#pragma once

#include <istream>
#include <map>
#include <string>

// The OTP settings of one logon: the keys of the settings file the
// configurator writes, over a few defaults. A key that is absent reads as
// the empty string.
class OtpSettings
{
public:
    OtpSettings();

    std::string value(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
    bool isTrue(const std::string& key) const { return value(key) == "true"; }

private:
    std::map<std::string, std::string> m_values;
};

// Where the configurator writes the settings.
extern const char* const kOtpSettingsPath;

// Reads the settings file at its fixed path over the defaults; false when it
// cannot be opened.
bool readOtpConfig(OtpSettings& settings);

// The file's lines: "key=value" with the value taken unchanged (the writer's
// quotes and escapes included), "[General]" and lines without a value
// skipped, the last line of a key winning.
void parseOtpConfig(std::istream& in, OtpSettings& settings);
