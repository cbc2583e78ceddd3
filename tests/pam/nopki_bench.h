#pragma once

#include "module_harness.h"
#include "pam_syslog_capture.h"

#include <gtest/gtest.h>

// Fixture of the no-PKI module tests: the module's harness, a private token
// store and the captured syslog lines.
class NoPkiBench : public ::testing::Test, public ModuleHarness
{
public:
    NoPkiBench()
        : ModuleHarness(DV_PAM_NOPKI_MODULE)
    {
    }

    PamSyslogCapture log;
};
