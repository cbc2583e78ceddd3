/*
 * Writes log lines to the PAM handle's log and makes outside text fit to appear in them.
 * escapedForLog walks the text one character at a time: utf8Length decides whether a valid
 * character starts at the position, breaksOrControls whether it may be shown, and appendEscaped
 * writes the rest as hex. Format strings stay with the callers, and escaped text is passed as an
 * argument.
 */
#include "module_log.h"

#include <security/pam_ext.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

void moduleLog(const pam_handle_t* pamh, int priority, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    pam_vsyslog(pamh, priority, format, args);
    va_end(args);
}

namespace {

bool inRange(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// The length of the well-formed UTF-8 character that starts at text[i]
// (shortest form, no surrogates, at most U+10FFFF); 0 when none does.
std::size_t utf8Length(std::string_view text, std::size_t i)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // Bounds for the second byte, the only one whose range depends on the lead byte.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out, as they could only begin overlong forms.
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would give a
        // surrogate, as ED A0 80 gives U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so a character cut off by the end of the text is rejected without
    // reading past it.
    if (i + length > text.size() || !inRange(at(1), low, high)) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (!inRange(at(k), 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

// C0 controls and DEL, the C1 controls U+0080..U+009F (C2 80..C2 9F),
// which terminals also obey, and the line and paragraph separators U+2028
// and U+2029 (E2 80 A8, E2 80 A9), at which log viewers break the line.
bool breaksOrControls(std::string_view character)
{
    const unsigned char first = static_cast<unsigned char>(character[0]);
    switch (character.size()) {
    case 1:
        return first < 0x20 || first == 0x7f;
    case 2:
        return first == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
    case 3:
        return character == "\u2028" || character == "\u2029";
    default:
        return false;
    }
}

void appendEscaped(std::string& out, std::string_view bytes)
{
    for (const char byte : bytes) {
        // Room for the four characters of "\x1b" and the terminator; the unsigned cast keeps bytes
        // from 80 up at two digits.
        char code[5];
        std::snprintf(code, sizeof(code), "\\x%02x", static_cast<unsigned char>(byte));
        out += code;
    }
}

} // namespace

std::string escapedForLog(std::string_view text, std::size_t maxBytes)
{
    std::string escaped;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = utf8Length(text, i);
        const std::size_t taken = length == 0 ? 1 : length;
        // The limit counts bytes of the input, not of the escaped result. With maxBytes 3, "ab"
        // followed by a two-byte character stops at 2 and gives "ab...".
        if (i + taken > maxBytes) {
            break;
        }
        const std::string_view character = text.substr(i, taken);
        if (length == 0 || breaksOrControls(character)) {
            appendEscaped(escaped, character);
        } else {
            escaped += character;
        }
        i += taken;
    }
    if (i < text.size()) {
        escaped += "...";
    }
    return escaped;
}

std::string escapedForLog(const char* text, std::size_t maxBytes)
{
    return text == nullptr ? std::string(orNull(text)) : escapedForLog(std::string_view(text), maxBytes);
}

void logLibraryLogVariable(const pam_handle_t* pamh, const char* prefix)
{
    moduleLog(pamh, LOG_DEBUG, "%sQZPKCS11_LOG = %s", prefix, escapedForLog(std::getenv("QZPKCS11_LOG")).c_str());
}
