#pragma once

#include <security/pam_modules.h>

#include <cstddef>
#include <syslog.h>

// Logs through pam_syslog on the PAM handle of the transaction the line
// belongs to (null only outside any transaction, in tests).
void moduleLog(const pam_handle_t* pamh, int priority, const char* format, ...) __attribute__((format(printf, 3, 4)));

#include <string>
#include <string_view>

// Text from outside the module (an environment variable of the caller, a
// name read from a token) as it may go into a log line: control characters
// (C0, DEL and C1), the line and paragraph separators (U+2028, U+2029) and
// every byte that is not part of valid UTF-8 as \xNN, byte by byte, so no
// one can start a line of their own in root's log, colour or move a
// terminal that shows it, or hand the log's readers broken text; at most
// maxBytes of it, never cut inside a character, with "..." when it was cut.
std::string escapedForLog(std::string_view text, std::size_t maxBytes = 256);
// The same for a C string; a null one is "(null)".
std::string escapedForLog(const char* text, std::size_t maxBytes = 256);

// Logs the caller's QZPKCS11_LOG variable, escaped, after prefix.
void logLibraryLogVariable(const pam_handle_t* pamh, const char* prefix);

// A C string for a log line, "(null)" when it is missing.
inline const char* orNull(const char* text)
{
    return text != nullptr ? text : "(null)";
}
