#pragma once

#include "base_qz_worker.h"
#include "secret_string.h"

#include <chrono>
#include <string>
#include <vector>

// The token side of the no-PKI logon: finds the profile of a user on this
// host among the tokens present, reads the account password kept with it and
// writes a new one.
class QZAuthNoPKI : public BaseQZWorker
{
public:
    struct Profile
    {
        CK_OBJECT_HANDLE handle = 0;
        std::string user;
        std::string domain;
    };

    enum AuthType { Local = 0, Network = 1 };

    using BaseQZWorker::BaseQZWorker;

    // How a profile's domain relates to the host for a logon of that type.
    enum class HostMatch { None, Match, Partial };
    static HostMatch matchHost(const std::string& domain, const std::string& host, AuthType type);

    std::vector<Profile> getProfiles() const;
    // The user's profile on the selected token, waiting for its hold at
    // most patience (TokenHold).
    bool findProfile(const std::string& user, const std::string& host, AuthType type,
                     std::chrono::milliseconds patience = TokenHold::kPatience);
    bool findTokenWithProfile(const std::string& user, const std::string& host, AuthType type);
    SecretString getPassword() const;
    CK_ULONG getPasswordType() const;

    // Writes the password of the kept profile; raises WrongPassword, before
    // touching the token, when checkComplexity refuses it.
    void setPassword(const SecretString& password) const;
    // setPassword for a change that the modules after this one complete in
    // the system's password file: the present password is kept on the token
    // (PreviousPassword) before the new one is written, until
    // settlePreviousPassword sees the account with the new one. The copy is
    // a safety net only: a token without room for it (or without data
    // objects) gets the new password all the same, with a log line that the
    // net is missing.
    void replacePassword(const SecretString& password) const;
    // Sets the token right after a change that was cut off: when the account
    // (a local one, in the shadow file) has a kept previous password rather
    // than the token's, the token gets it back; once it has the token's, the
    // kept copies go. Nothing happens when the account cannot be asked (the
    // process is not root, or the account is not local): true then when
    // copies are left for forgetPreviousPasswords once a logon shows the
    // account on the token's password.
    bool settlePreviousPassword(const std::string& account) const;
    // Removes the kept copies of the profile's previous password.
    void forgetPreviousPasswords() const;
    // At least 8 bytes with a lower-case letter, an upper-case letter and a
    // digit.
    static bool checkComplexity(const SecretString& password);
    void setPasswordType(CK_ULONG type) const;
    // Stamps the kept profile with the local time as its last change.
    void setLastModified() const;

    const Profile& profile() const { return m_profile; }

private:
    bool readProfile(CK_OBJECT_HANDLE handle, Profile& profile) const;
    void writePassword(const SecretString& password) const;
    void keepPreviousPassword() const;
    // Names the profile's kept copies: its id, else user@domain.
    std::string profileKey() const;

    Profile m_profile;
};

// The local time now as the profile's date record.
QZ_PROFILE_DATE make_local_time();
