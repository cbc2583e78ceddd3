/*
 * Parses a call's arguments into its context and shows formatted messages to the user through the
 * PAM conversation. Both message functions go through tell, which holds the one check for a silent
 * call.
 */
#include "module_context.h"

#include <security/pam_ext.h>

#include <cstdarg>

namespace {

void tell(const ModuleContext& context, int style, const char* format, va_list args)
{
    if (!context.silent()) {
        // The null stands for the reply, which these message styles do not have.
        pam_vprompt(context.pamh, style, nullptr, format, args);
    }
}

} // namespace

ModuleContext::ModuleContext(pam_handle_t* pamh, int flags, int argc, const char** argv)
    : pamh(pamh)
    , flags(flags)
    , params(parse_args(argc, argv))
{
}

void userError(const ModuleContext& context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    tell(context, PAM_ERROR_MSG, format, args);
    va_end(args);
}

void userInfo(const ModuleContext& context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    tell(context, PAM_TEXT_INFO, format, args);
    va_end(args);
}
