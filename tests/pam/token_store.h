#pragma once

#include "temp_dir.h"

#include <p11-kit/pkcs11.h>

#include <string>
#include <vector>

struct TokenSpec
{
    std::string serial; // upper-case hexadecimal
    std::string model;
    std::string label;
    std::string userPin;
};

// A private store of the stand-in token library for one test, driven through
// its control tool. The library of this process finds it through
// QZPKCS11_EMULATOR_STORE, which is set while the object lives.
class TokenStore
{
public:
    TokenStore();
    ~TokenStore();
    TokenStore(const TokenStore&) = delete;
    TokenStore& operator=(const TokenStore&) = delete;

    const std::string& path() const { return m_dir.path(); }

    // A new reader with this token in it; returns the slot id.
    CK_SLOT_ID insert(const TokenSpec& token);
    // Pulls the token out of its reader.
    void pull(CK_SLOT_ID slot);
    // Takes the reader's token away and puts this one in its place.
    void replace(CK_SLOT_ID slot, const TokenSpec& token);
    // Makes a library function answer rv from now on.
    void fault(const std::string& function, CK_RV rv);
    // Empties an attribute of every object on the token whose user name
    // attribute is user: the library refuses to write such a broken
    // profile, but a token may carry one, so the store is edited directly.
    void blankAttribute(CK_SLOT_ID slot, const std::string& user, CK_ATTRIBUTE_TYPE type);
    // Wrong user PINs entered since the counter was last full.
    unsigned userPinFailures(CK_SLOT_ID slot) const;

    // Runs the control tool on this store; its standard output. Throws when
    // it fails.
    std::string ctl(const std::vector<std::string>& args) const;

private:
    TempDir m_dir;
};

// Runs a program with arguments and no shell; its exit status and standard
// output.
struct CommandOutput
{
    int status = -1;
    std::string out;
};
CommandOutput runCommand(const std::vector<std::string>& argv);
