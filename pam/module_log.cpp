/*
 * Forwards a printf-style message and its arguments to the system log through PAM.
 */
#include "module_log.h"

#include "base_qz_worker.h"

#include <security/pam_ext.h>

#include <cstdarg>

void moduleLog(int priority, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    pam_vsyslog(BaseQZWorker::pamh(), priority, format, args);
    va_end(args);
}
