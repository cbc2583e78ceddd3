#include "password_file_editor.h"

#include "module_log.h"
#include "password_file_lock.h"
#include "secret_string.h"

#include <algorithm>
#include <unistd.h>
#include <stdexcept>

const char* const kLocalPinGroup = "qz_local_pin";
const char* const kLocalPassGroup = "qz_local_pass";

namespace {

void wipeText(std::string& text)
{
    if (!text.empty()) {
        wipeMemory(&text[0], text.size());
    }
}

// Makes room for size bytes in line. A string that grows by itself frees its
// old buffer as it is, and a password file line can hold a hash: the old
// content is moved by hand and overwritten instead.
void reserveWiped(std::string& line, std::size_t size)
{
    if (line.capacity() >= size) {
        return;
    }
    std::string grown;
    grown.reserve(size);
    grown.append(line);
    wipeText(line);
    line.swap(grown);
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    // Room for every line at once: a growing vector would free short lines
    // kept inside it without overwriting them.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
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
    return line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':';
}

// Position of the n-th ':' (1-based) or npos.
std::size_t nthColon(const std::string& line, int n)
{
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
    while (start <= line.size()) {
        std::size_t end = line.find(',', start);
        if (end == std::string::npos) {
            end = line.size();
        }
        if (line.compare(start, end - start, member) == 0) {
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
    reserveWiped(line, line.size() + member.size() + 1);
    if (!line.empty() && line.back() != ':' && line.back() != ',') {
        line += ',';
    }
    line += member;
}

// The shadow edit that must find the user; false, logged, when it does not.
bool setMaxDaysOfUser(const pam_handle_t* pamh, std::vector<std::string>& lines, const std::string& user, const std::string& days,
                      const std::string& file)
{
    if (PasswordFileEditor::setMaxDaysInLines(pamh, lines, user, days, file) == 0) {
        moduleLog(pamh, LOG_ERR, "Не удалось найти пользователя %s в файле %s", escapedForLog(user).c_str(),
                  file.c_str());
        return false;
    }
    return true;
}

} // namespace

PasswordFileEditor::PasswordFileEditor(const pam_handle_t* pamh)
    : PasswordFileEditor(pamh, Paths())
{
}

PasswordFileEditor::PasswordFileEditor(const pam_handle_t* pamh, Paths paths)
    : m_pamh(pamh)
    , m_shadow(pamh, std::move(paths.shadow))
    , m_group(pamh, std::move(paths.group))
    , m_groupShadow(pamh, std::move(paths.groupShadow))
{
}

void PasswordFileEditor::setBeforeRename(const std::function<bool(const std::string&)>& hook)
{
    m_shadow.setBeforeRename(hook);
    m_group.setBeforeRename(hook);
    m_groupShadow.setBeforeRename(hook);
}

bool PasswordFileEditor::parseDays(const std::string& days, int& value)
{
    // Only an optional sign and decimal digits: the C library's readers
    // skip blanks and stop at the first stranger, so "0x1F" would read as
    // 0 (a password that expires at once) and "  12abc" as 12.
    const std::size_t digits = days.empty() || (days[0] != '-' && days[0] != '+') ? 0 : 1;
    if (days.size() == digits || days.find_first_not_of("0123456789", digits) != std::string::npos) {
        return false;
    }
    try {
        value = std::stoi(days);
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

bool PasswordFileEditor::isDaysText(const std::string& days)
{
    int value = 0;
    return parseDays(days, value);
}

int PasswordFileEditor::setMaxDaysInLines(const pam_handle_t* pamh, std::vector<std::string>& lines, const std::string& user,
                                          const std::string& days, const std::string& file)
{
    // "Never" is an empty field: the C library and pwck take a literal -1
    // there for a broken line, and the user could no longer log on.
    int value = 0;
    const std::string field = parseDays(days, value) && value == -1 ? std::string() : days;
    int changed = 0;
    for (std::string& line : lines) {
        if (!beginsWithField(line, user)) {
            continue;
        }
        const std::size_t fourth = nthColon(line, 4);
        const std::size_t fifth = fourth == std::string::npos ? std::string::npos : line.find(':', fourth + 1);
        if (fifth == std::string::npos) {
            moduleLog(pamh, LOG_WARNING, "Формат файла %s у пользователя не соответствует ожидаемому %s", file.c_str(),
                      escapedForLog(user).c_str());
            continue;
        }
        reserveWiped(line, line.size() + field.size() + 1);
        line.replace(fourth + 1, fifth - fourth - 1, field);
        ++changed;
    }
    return changed;
}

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

PasswordFileEditor::LoadedFile::LoadedFile(const pam_handle_t* pamh, const AtomicSystemFile& file)
    : m_pamh(pamh)
    , m_file(file)
{
}

PasswordFileEditor::LoadedFile::~LoadedFile()
{
    wipeText(m_content);
    wipeText(m_edited);
    for (std::string& line : m_lines) {
        wipeText(line);
    }
}

bool PasswordFileEditor::LoadedFile::load()
{
    std::string error;
    if (!m_file.read(m_content, error)) {
        moduleLog(m_pamh, LOG_ERR, "Не удалось открыть файл %s для чтения", m_file.path().c_str());
        moduleLog(m_pamh, LOG_ERR, "%s", error.c_str());
        return false;
    }
    m_lines = splitLines(m_content);
    return true;
}

bool PasswordFileEditor::LoadedFile::save()
{
    joinLines(m_lines, m_edited);
    return install(m_content, m_edited);
}

bool PasswordFileEditor::LoadedFile::restore()
{
    return install(m_edited, m_content);
}

bool PasswordFileEditor::LoadedFile::install(const std::string& previous, const std::string& content) const
{
    std::string error;
    if (!m_file.replace(previous, content, error)) {
        moduleLog(m_pamh, LOG_ERR, "Не удалось открыть файл %s для записи", m_file.path().c_str());
        moduleLog(m_pamh, LOG_ERR, "%s", error.c_str());
        return false;
    }
    return true;
}

bool PasswordFileEditor::hasShadowEntry(const std::string& user) const
{
    LoadedFile shadow(m_pamh, m_shadow);
    // The edit itself on a scratch copy: it must change a line.
    return shadow.load() && setMaxDaysOfUser(m_pamh, shadow.lines(), user, "0", m_shadow.path());
}

bool PasswordFileEditor::setDaysToChangePassword(const std::string& user, const std::string& days) const
{
    if (!isDaysText(days)) {
        moduleLog(m_pamh, LOG_ERR, "Некорректное число дней до смены пароля");
        return false;
    }
    const PasswordFileLock lock(m_pamh, m_shadow.path());
    if (!lock.locked()) {
        return false;
    }
    LoadedFile shadow(m_pamh, m_shadow);
    return shadow.load() && setMaxDaysOfUser(m_pamh, shadow.lines(), user, days, m_shadow.path()) && shadow.save();
}

bool PasswordFileEditor::moveToPinGroup(const std::string& user, bool removeFromPass, bool addToPin) const
{
    if (!removeFromPass && !addToPin) {
        return true;
    }
    const PasswordFileLock lock(m_pamh, m_group.path());
    if (!lock.locked()) {
        return false;
    }
    // The group shadow file keeps member lists of its own (the text after
    // the third ':' as in the group file); they change together, as the
    // system's account tools change them, where the system has that file.
    const bool withGroupShadow = access(m_groupShadow.path().c_str(), F_OK) == 0;
    LoadedFile group(m_pamh, m_group);
    LoadedFile groupShadow(m_pamh, m_groupShadow);
    if (!group.load() || (withGroupShadow && !groupShadow.load())) {
        return false;
    }
    moveInGroupLines(group.lines(), user, removeFromPass, addToPin);
    moveInGroupLines(groupShadow.lines(), user, removeFromPass, addToPin);
    if (!group.save()) {
        return false;
    }
    if (withGroupShadow && !groupShadow.save()) {
        // The two files must not disagree: the group file goes back.
        if (!group.restore()) {
            moduleLog(m_pamh, LOG_ERR, "Файлы %s и %s расходятся в составе групп", m_group.path().c_str(),
                      m_groupShadow.path().c_str());
        }
        return false;
    }
    return true;
}
