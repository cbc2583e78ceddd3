#pragma once

#include "certificate_writer.h"
#include "module_harness.h"
#include "pam_syslog_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Fixture of the certificate logon tests: the module's harness, a private
// token store, the captured syslog lines and bound certificate files under
// /home (inside the sandbox), removed again after each test.
class PkiBench : public ::testing::Test, public ModuleHarness
{
public:
    static const char* const kPin;

    PkiBench();
    ~PkiBench() override;

    // A token of the model; its slot.
    CK_SLOT_ID insertToken(const std::string& model, const std::string& serial = "0A1B2C3D",
                           const std::string& label = "Test token");
    // A new identity on the token in the slot; the certificate's DER.
    std::string makeIdentity(CK_SLOT_ID slot, const std::string& model, const std::string& id = "cert-1");
    // Writes the bound certificate file of a user without an account
    // (/home/<user>/.eid/authorized_certificates) with these bytes.
    std::string bind(const std::string& user, const std::string& contents);
    static std::string boundPath(const std::string& user);

    // True when some PAM_ERROR_MSG had exactly this text.
    bool toldUser(const std::string& text) const;

    PamSyslogCapture log;

private:
    std::vector<std::string> m_homes;
};
