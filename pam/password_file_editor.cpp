/*
 * Edits colon-separated account files in memory and writes them back whole. Both public edits go
 * through editFile(), which takes the lock, reads and splits the file, lets a callback change the
 * lines, then joins and replaces. A callback that returns false stops the edit before anything is
 * written. The line helpers work on plain strings and touch no file, so the same shadow edit also
 * serves hasShadowEntry() as a dry run. Buffers with file content are overwritten on every way out
 * by a scope guard.
 */
#include "password_file_editor.h"

#include "module_log.h"
#include "password_file_lock.h"
#include "secret_string.h"

#include <initializer_list>
#include <stdexcept>

const char* const kLocalPinGroup = "qz_local_pin";
const char* const kLocalPassGroup = "qz_local_pass";

namespace {

// Overwrites the texts it watches when it goes out of scope.
class WipeGuard
{
public:
    // Keeps references and pointers, not copies, so the guard must be declared after the strings
    // and the vector it watches; it is then destroyed before them, while they are still alive.
    WipeGuard(std::vector<std::string>& lines, std::initializer_list<std::string*> texts)
        : m_lines(lines)
        , m_texts(texts)
    {
    }
    ~WipeGuard()
    {
        for (std::string* text : m_texts) {
            wipe(*text);
        }
        for (std::string& line : m_lines) {
            wipe(line);
        }
    }
    WipeGuard(const WipeGuard&) = delete;
    WipeGuard& operator=(const WipeGuard&) = delete;

private:
    static void wipe(std::string& text)
    {
        // Only the current characters are overwritten. A buffer that a string gave up earlier by
        // growing is out of reach here, which is why joinLines() reserves its space up front.
        if (!text.empty()) {
            wipeMemory(&text[0], text.size());
        }
    }
    std::vector<std::string>& m_lines;
    std::vector<std::string*> m_texts;
};

// A final newline does not produce an extra empty line: "a\nb" and "a\nb\n" both give two lines.
// Empty lines in between are kept, so "a\n\nb" gives three. Empty text gives none.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Every line gets a newline, including a last one that had none in the file. The exact size is
// reserved first, for example 4 + 6 = 10 for lines of 3 and 5 characters, so that appending does
// not reallocate and leave an unwiped copy of the content behind.
void joinLines(const std::vector<std::string>& lines, std::string& text)
{
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 1;
    }
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
}

bool beginsWithField(const std::string& line, const std::string& name)
{
    // The colon must follow the name directly: "anna" matches "anna:x" but not "annabel:x", where
    // the character at index 4 is 'b'. The size test comes first to keep that index inside the
    // line.
    return line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':';
}

// Position of the n-th ':' (1-based) or npos.
std::size_t nthColon(const std::string& line, int n)
{
    // Here npos means that no colon has been found yet, so the first search starts at 0. In
    // "g:x:10:a" the colons are at 1, 3 and 6, so n = 3 gives 6 and n = 4 gives npos.
    std::size_t pos = std::string::npos;
    for (int i = 0; i < n; ++i) {
        pos = line.find(':', pos == std::string::npos ? 0 : pos + 1);
        if (pos == std::string::npos) {
            break;
        }
    }
    return pos;
}

// Removes the member from the list after the third ':'; false when the list
// does not name it.
bool removeMember(std::string& line, const std::string& member)
{
    const std::size_t listStart = nthColon(line, 3);
    if (listStart == std::string::npos) {
        return false;
    }
    std::size_t start = listStart + 1;
    // The bound includes line.size(), so an empty list or an empty last element is still compared,
    // as an empty string. The next start then lies past the end and finishes the loop.
    while (start <= line.size()) {
        std::size_t end = line.find(',', start);
        if (end == std::string::npos) {
            end = line.size();
        }
        // Whole elements are compared, so "ann" is not found inside "anna".
        if (line.compare(start, end - start, member) == 0) {
            // One comma has to go along with the name. In "g:x:10:a,b,c" the list starts at 7.
            // Removing b (start 9, end 10) erases two characters from 8 and leaves "a,c"; removing
            // a erases two from 7 and leaves "b,c". A sole member has no comma to take.
            if (start > listStart + 1) {
                line.erase(start - 1, end - start + 1); // with the ',' before it
            } else {
                line.erase(start, end - start + (end < line.size() ? 1 : 0)); // with the ',' after it
            }
            return true;
        }
        start = end + 1;
    }
    return false;
}

void appendMember(std::string& line, const std::string& member)
{
    // No comma is added after the colon of an empty list or after an existing comma: "g:x:10:"
    // becomes "g:x:10:a", and "g:x:10:b" becomes "g:x:10:b,a".
    if (!line.empty() && line.back() != ':' && line.back() != ',') {
        line += ',';
    }
    line += member;
}

// The shadow edit that must find the user; false, logged, when it does not.
bool setMaxDaysOfUser(std::vector<std::string>& lines, const std::string& user, const std::string& days,
                      const std::string& file)
{
    if (PasswordFileEditor::setMaxDaysInLines(lines, user, days, file) == 0) {
        moduleLog(LOG_ERR, "Не удалось найти пользователя %s в файле %s", user.c_str(), file.c_str());
        return false;
    }
    return true;
}

} // namespace

PasswordFileEditor::PasswordFileEditor()
    : PasswordFileEditor(Paths())
{
}

PasswordFileEditor::PasswordFileEditor(Paths paths)
    : m_shadow(std::move(paths.shadow))
    , m_group(std::move(paths.group))
{
}

void PasswordFileEditor::setBeforeRename(const std::function<bool(const std::string&)>& hook)
{
    m_shadow.setBeforeRename(hook);
    m_group.setBeforeRename(hook);
}

bool PasswordFileEditor::isDaysText(const std::string& days)
{
    // std::stoi throws both for text without a number and for a value outside the range of int;
    // either way the answer is false.
    try {
        std::size_t used = 0;
        std::stoi(days, &used);
        return used > 0;
    } catch (const std::exception&) {
        return false;
    }
}

int PasswordFileEditor::setMaxDaysInLines(std::vector<std::string>& lines, const std::string& user,
                                          const std::string& days, const std::string& file)
{
    // "Never" is an empty field: the C library and pwck take a literal -1
    // there for a broken line, and the user could no longer log on.
    const std::string field = isDaysText(days) && std::stoi(days) == -1 ? std::string() : days;
    int changed = 0;
    for (std::string& line : lines) {
        if (!beginsWithField(line, user)) {
            continue;
        }
        const std::size_t fourth = nthColon(line, 4);
        // The npos case needs its own branch: npos + 1 wraps to 0, and the search would return the
        // first colon of the line.
        const std::size_t fifth = fourth == std::string::npos ? std::string::npos : line.find(':', fourth + 1);
        if (fifth == std::string::npos) {
            moduleLog(LOG_WARNING, "Формат файла %s у пользователя не соответствует ожидаемому %s", file.c_str(),
                      user.c_str());
            continue;
        }
        // The range starts at the fourth colon, which is therefore written back, and stops before
        // the fifth. In "u:h:1:0:99:7:::" these are at 7 and 10, so "90" gives "u:h:1:0:90:7:::"
        // and "-1" gives "u:h:1:0::7:::".
        line.replace(fourth, fifth - fourth, ":" + field);
        ++changed;
    }
    return changed;
}

// The flags are passed by value and cleared after use, so just the first line of each group is
// edited. A user who is not in the password group is no error; the result of removeMember() is
// ignored.
void PasswordFileEditor::moveInGroupLines(std::vector<std::string>& lines, const std::string& user,
                                          bool removeFromPass, bool addToPin)
{
    for (std::string& line : lines) {
        if (removeFromPass && beginsWithField(line, kLocalPassGroup)) {
            removeMember(line, user);
            removeFromPass = false;
        } else if (addToPin && beginsWithField(line, kLocalPinGroup)) {
            appendMember(line, user);
            addToPin = false;
        }
    }
}

bool PasswordFileEditor::readLines(const AtomicSystemFile& file, std::string& content, std::vector<std::string>& lines)
{
    std::string error;
    if (!file.read(content, error)) {
        moduleLog(LOG_ERR, "Не удалось открыть файл %s для чтения", file.path().c_str());
        moduleLog(LOG_ERR, "%s", error.c_str());
        return false;
    }
    lines = splitLines(content);
    return true;
}

bool PasswordFileEditor::editFile(const AtomicSystemFile& file, const LineEdit& edit) const
{
    // Held from before the read until after the replacement, so that another program honouring the
    // lock cannot change the file in between and have its change overwritten.
    const PasswordFileLock lock(file.path());
    if (!lock.locked()) {
        return false;
    }
    std::string content;
    std::string edited;
    std::vector<std::string> lines;
    const WipeGuard wipe(lines, { &content, &edited });
    if (!readLines(file, content, lines)) {
        return false;
    }
    if (!edit(lines)) {
        return false;
    }
    joinLines(lines, edited);
    std::string error;
    if (!file.replace(content, edited, error)) {
        moduleLog(LOG_ERR, "Не удалось открыть файл %s для записи", file.path().c_str());
        moduleLog(LOG_ERR, "%s", error.c_str());
        return false;
    }
    return true;
}

// Takes no lock because nothing is written; the "0" ends up only in the local lines, which are
// wiped on return.
bool PasswordFileEditor::hasShadowEntry(const std::string& user) const
{
    std::string content;
    std::vector<std::string> lines;
    const WipeGuard wipe(lines, { &content });
    if (!readLines(m_shadow, content, lines)) {
        return false;
    }
    // The edit itself on a scratch copy: it must change a line.
    return setMaxDaysOfUser(lines, user, "0", m_shadow.path());
}

bool PasswordFileEditor::setDaysToChangePassword(const std::string& user, const std::string& days) const
{
    if (!isDaysText(days)) {
        moduleLog(LOG_ERR, "Некорректное число дней до смены пароля");
        return false;
    }
    return editFile(m_shadow, [&](std::vector<std::string>& lines) {
        return setMaxDaysOfUser(lines, user, days, m_shadow.path());
    });
}

bool PasswordFileEditor::moveToPinGroup(const std::string& user, bool removeFromPass, bool addToPin) const
{
    // With nothing to do, success is reported without taking the lock or rewriting the file.
    if (!removeFromPass && !addToPin) {
        return true;
    }
    return editFile(m_group, [&](std::vector<std::string>& lines) {
        moveInGroupLines(lines, user, removeFromPass, addToPin);
        return true;
    });
}
