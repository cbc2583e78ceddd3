#pragma once

#include "module_log.h"

#include <exception>

// Marks a PAM entry point: the only symbols a module exports.
#define QZ_PAM_ENTRY extern "C" __attribute__((visibility("default")))

// Runs the body of an entry point. Whatever escapes it, standard or not, is
// logged and becomes failureCode: no C++ exception may unwind into libpam.
template <typename Body>
int runGuarded(const pam_handle_t* pamh, int failureCode, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& e) {
        moduleLog(pamh, LOG_ERR, "[Error] %s", orNull(e.what()));
    } catch (...) {
        moduleLog(pamh, LOG_ERR, "[Error] %s", "Неизвестная ошибка");
    }
    return failureCode;
}
