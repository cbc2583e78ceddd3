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
// password-file lock through AtomicSystemFile; every buffer that held a line
// is wiped before it is released, since the shadow files hold password
// hashes. A move between the groups changes the group shadow file's member
// lists too, so the two never disagree.
class PasswordFileEditor
{
public:
    struct Paths
    {
        std::string shadow = "/etc/shadow";
        std::string group = "/etc/group";
        std::string groupShadow = "/etc/gshadow";
    };

    // The system's files, or the given ones; logs through pamh.
    explicit PasswordFileEditor(const pam_handle_t* pamh);
    PasswordFileEditor(const pam_handle_t* pamh, Paths paths);

    // Forwarded to every file (see AtomicSystemFile::setBeforeRename).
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
    static int setMaxDaysInLines(const pam_handle_t* pamh, std::vector<std::string>& lines, const std::string& user,
                                 const std::string& days, const std::string& file);
    static void moveInGroupLines(std::vector<std::string>& lines, const std::string& user, bool removeFromPass,
                                 bool addToPin);
    // Whether days is an optional sign and decimal digits within the range
    // of int; parseDays also gives its value.
    static bool isDaysText(const std::string& days);
    static bool parseDays(const std::string& days, int& value);

private:
    // One file's content and lines while they are edited, overwritten when
    // it goes; save() replaces the file with the edited lines, restore()
    // puts the loaded content back after a save.
    class LoadedFile
    {
    public:
        LoadedFile(const pam_handle_t* pamh, const AtomicSystemFile& file);
        ~LoadedFile();
        LoadedFile(const LoadedFile&) = delete;
        LoadedFile& operator=(const LoadedFile&) = delete;

        bool load();
        std::vector<std::string>& lines() { return m_lines; }
        bool save();
        bool restore();

    private:
        bool install(const std::string& previous, const std::string& content) const;

        const pam_handle_t* m_pamh;
        const AtomicSystemFile& m_file;
        std::string m_content;
        std::string m_edited;
        std::vector<std::string> m_lines;
    };

    const pam_handle_t* m_pamh;
    AtomicSystemFile m_shadow;
    AtomicSystemFile m_group;
    AtomicSystemFile m_groupShadow;
};
