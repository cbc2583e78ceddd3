#pragma once

#include "module_args.h"

#include <security/pam_modules.h>

// What one call of an entry point works with: the transaction's PAM handle,
// the call's flags and its arguments parsed afresh. Made on the stack of the
// entry point and passed down; nothing of it outlives the call, so that
// transactions running at once on other threads of the same process never
// see each other's handle or arguments. What must outlive a call is PAM
// data on the handle.
struct ModuleContext
{
    ModuleContext(pam_handle_t* pamh, int flags, int argc, const char** argv);

    pam_handle_t* const pamh;
    const int flags;
    const params_st params;

    // PAM_SILENT: the caller wants no messages shown (questions still go).
    bool silent() const { return (flags & PAM_SILENT) != 0; }
};

// An error or information message to the user of this transaction, unless
// the call is silent.
void userError(const ModuleContext& context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void userInfo(const ModuleContext& context, const char* format, ...) __attribute__((format(printf, 2, 3)));
