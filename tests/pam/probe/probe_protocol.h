/*
 * Packs three optional strings into one line of text and parses it back. encode joins the prefix
 * and three hexOf fields with spaces, and decode splits at the spaces and passes each field to
 * valueOf, so both sides must keep the same field order.
 */
#pragma once

// How the test-only probe module hands what it saw to the test: one
// PAM_TEXT_INFO message through the conversation, values in hex so that any
// byte survives.

#include <cstdio>
#include <string>

namespace dvprobe {

struct ProbeReport
{
    bool hasAuthtok = false;
    std::string authtok;
    bool hasOldAuthtok = false;
    std::string oldAuthtok;
    bool hasPin = false;
    std::string pin;
};

const char kPrefix[] = "dv-probe";

// An absent value gives "-" and an empty one "x", so the two stay distinct and no field is blank;
// "ab" gives "x6162".
inline std::string hexOf(bool present, const std::string& value)
{
    if (!present) {
        return "-";
    }
    std::string hex = "x";
    char byte[3];
    for (unsigned char c : value) {
        std::snprintf(byte, sizeof(byte), "%02x", c);
        hex += byte;
    }
    return hex;
}

inline bool valueOf(const std::string& field, bool& present, std::string& value)
{
    present = field != "-";
    value.clear();
    if (!present) {
        return true;
    }
    // The x plus two digits per byte makes an odd length: "x6162" has 5 characters.
    if (field.empty() || field[0] != 'x' || field.size() % 2 != 1) {
        return false;
    }
    for (std::size_t i = 1; i < field.size(); i += 2) {
        value += static_cast<char>(std::stoi(field.substr(i, 2), nullptr, 16));
    }
    return true;
}

inline std::string encode(const ProbeReport& r)
{
    return std::string(kPrefix) + " " + hexOf(r.hasAuthtok, r.authtok) + " " + hexOf(r.hasOldAuthtok, r.oldAuthtok)
        + " " + hexOf(r.hasPin, r.pin);
}

inline bool decode(const std::string& text, ProbeReport& r)
{
    char a[1024], o[1024], p[1024], prefix[16];
    // The widths leave room for the terminating zero in each buffer.
    if (std::sscanf(text.c_str(), "%15s %1023s %1023s %1023s", prefix, a, o, p) != 4 || std::string(prefix) != kPrefix) {
        return false;
    }
    return valueOf(a, r.hasAuthtok, r.authtok) && valueOf(o, r.hasOldAuthtok, r.oldAuthtok)
        && valueOf(p, r.hasPin, r.pin);
}

} // namespace dvprobe
