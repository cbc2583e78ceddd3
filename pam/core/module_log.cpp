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

std::string escapedForLog(const char* text, std::size_t maxBytes)
{
    if (text == nullptr) {
        return orNull(text);
    }
    std::string escaped;
    const std::string_view input(text);
    for (std::size_t i = 0; i < input.size() && i < maxBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(input[i]);
        if (c < 0x20 || c == 0x7f) {
            char code[5];
            std::snprintf(code, sizeof(code), "\\x%02x", c);
            escaped += code;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    if (input.size() > maxBytes) {
        escaped += "...";
    }
    return escaped;
}

void logLibraryLogVariable(const pam_handle_t* pamh, const char* prefix)
{
    moduleLog(pamh, LOG_DEBUG, "%sQZPKCS11_LOG = %s", prefix, escapedForLog(std::getenv("QZPKCS11_LOG")).c_str());
}
