#pragma once

#include "atomic_system_file.h"

#include <functional>
#include <string>
#include <vector>

// Logon policy groups of local accounts; membership is the policy.
extern const char* const kLocalPinGroup;
extern const char* const kLocalPassGroup;

// The edits that the password change makes in the shadow and group files
// itself: the maximum password age of a user and the move of a user to the
// PIN-only policy group. Each edit is a whole-file rewrite under the system
// password-file lock through AtomicSystemFile; lines read are wiped before
// they are released, since the shadow file holds password hashes. The group
// shadow file is left alone.
class PasswordFileEditor
{
public:
    struct Paths
    {
        std::string shadow = "/etc/shadow";
        std::string group = "/etc/group";
    };

    PasswordFileEditor();
    explicit PasswordFileEditor(Paths paths);

    // Forwarded to both files (see AtomicSystemFile::setBeforeRename).
    void setBeforeRename(const std::function<bool(const std::string&)>& hook);

    // True when the shadow file has a line of the user whose maximum age
    // can be set; checked before anything is changed.
    bool hasShadowEntry(const std::string& user) const;
    // Sets the fifth field of the user's shadow lines to days; -1 (never)
    // empties it, as the account tools do.
    bool setDaysToChangePassword(const std::string& user, const std::string& days) const;
    // Removes the user from the member list of the password group and/or
    // appends it to the PIN group's.
    bool moveToPinGroup(const std::string& user, bool removeFromPass, bool addToPin) const;

    // The edits on the lines themselves. The shadow edit returns the number
    // of lines changed; file only names the file in warnings.
    static int setMaxDaysInLines(std::vector<std::string>& lines, const std::string& user, const std::string& days,
                                 const std::string& file);
    static void moveInGroupLines(std::vector<std::string>& lines, const std::string& user, bool removeFromPass,
                                 bool addToPin);
    // Whether days reads as a decimal integer the way std::stoi reads it.
    static bool isDaysText(const std::string& days);

private:
    using LineEdit = std::function<bool(std::vector<std::string>&)>;
    static bool readLines(const AtomicSystemFile& file, std::string& content, std::vector<std::string>& lines);
    bool editFile(const AtomicSystemFile& file, const LineEdit& edit) const;

    AtomicSystemFile m_shadow;
    AtomicSystemFile m_group;
};
