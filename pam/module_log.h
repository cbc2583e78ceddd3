#pragma once

#include <syslog.h>

// Logs through pam_syslog on the PAM handle of the running entry point.
void moduleLog(int priority, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A C string for a log line, "(null)" when it is missing.
inline const char* orNull(const char* text)
{
    return text != nullptr ? text : "(null)";
}
