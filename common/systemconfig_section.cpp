/*
 * Finds, changes and inserts the lines of one section in a line list that copies of the handle
 * share. Lookups by key go through positionsOf, which turns a key and a filter into positions for
 * readers and editors to work on. Positions hold only until the next insertion or removal, so
 * edits compute them afresh. Text is checked before it is stored, and a refused edit is logged and
 * leaves the list as it was.
 */
#include "systemconfig_section.h"

#include "logger.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

bool passesFilter(const SystemConfigLine& line, int filter)
{
    switch (filter) {
    case ActiveValues:
        return !line.commentedOut;
    case CommentedValues:
        return line.commentedOut;
    case AllValues:
        return true;
    default:
        return false;
    }
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0));
}

// The editing methods that call this return nothing, so the log entry is the only sign that an
// edit was refused.
void rejectEdit(const QString& key)
{
    log(LogWarning, QCoreApplication::translate("SystemConfig", "Недопустимая строка для файла конфигурации, ключ \"%1\" не записан").arg(key));
}

// lines() returns a reference, so a handle without a list needs an empty one that outlives the
// call.
const SystemConfigLines& noLines()
{
    static const SystemConfigLines empty;
    return empty;
}

SystemConfigLine newLine(const QString& key, const QString& value, bool commentedOut, int indent)
{
    SystemConfigLine line;
    line.key = key;
    line.value = value;
    line.commentedOut = commentedOut;
    line.indent = indent;
    return line;
}

} // namespace

SystemConfigSection::SystemConfigSection(const QString& name, int indent, std::shared_ptr<SystemConfigLines> lines,
                                         const QByteArray& header)
    : m_name(name), m_indent(indent), m_lines(std::move(lines)), m_header(header)
{
}

int SystemConfigSection::lineCount() const
{
    return m_lines ? static_cast<int>(m_lines->size()) : 0;
}

const SystemConfigLines& SystemConfigSection::lines() const
{
    return m_lines ? *m_lines : noLines();
}

std::vector<size_t> SystemConfigSection::positionsOf(const QString& key, int filter) const
{
    std::vector<size_t> found;
    // Every key line has a key, so an empty key names no line (and never the
    // comments and blank lines, which carry an empty key).
    if (!m_lines || key.isEmpty())
        return found;
    for (size_t i = 0; i < m_lines->size(); ++i) {
        const SystemConfigLine& line = (*m_lines)[i];
        if (line.key == key && passesFilter(line, filter))
            found.push_back(i);
    }
    return found;
}

// The index counts only lines that pass the filter: with a = 1, a commented a = 2 and a = 3, index
// 1 is a = 3 for ActiveValues but the commented line for AllValues.
long SystemConfigSection::positionOf(const QString& key, int index, int filter) const
{
    if (index < 0)
        return -1;
    const std::vector<size_t> found = positionsOf(key, filter);
    return static_cast<size_t>(index) < found.size() ? static_cast<long>(found[index]) : -1;
}

QString SystemConfigSection::value(const QString& key, int index, int filter) const
{
    const long pos = positionOf(key, index, filter);
    return pos < 0 ? QString() : (*m_lines)[pos].value;
}

QStringList SystemConfigSection::values(const QString& key, int filter) const
{
    QStringList result;
    for (size_t pos : positionsOf(key, filter))
        result << (*m_lines)[pos].value;
    return result;
}

int SystemConfigSection::count(const QString& key, int filter) const
{
    return static_cast<int>(positionsOf(key, filter).size());
}

// Gives one entry per line that passes, in list order: a repeated key is listed again, and lines
// without a key, such as blank ones, add an empty string.
QStringList SystemConfigSection::keys(int filter) const
{
    QStringList result;
    for (const SystemConfigLine& line : lines()) {
        if (passesFilter(line, filter))
            result << line.key;
    }
    return result;
}

bool SystemConfigSection::hasKey(const QString& key, bool includeCommented) const
{
    return count(key, includeCommented ? AllValues : ActiveValues) > 0;
}

bool SystemConfigSection::isWritableText(const QString& text)
{
    return !hasLineBreak(text);
}

// A key that the parser would read back as something else (a header, a
// comment, another key) or a value that would break into a second line
// would corrupt the file.
bool SystemConfigSection::isWritableKeyLine(const QString& key, const QString& value)
{
    if (key.isEmpty() || hasLineBreak(key) || !isWritableText(value))
        return false;
    if (key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char('#')))
        return false;
    return std::none_of(key.begin(), key.end(), [](QChar c) { return c == QLatin1Char('=') || c.isSpace(); });
}

void SystemConfigSection::setValue(const QString& key, const QString& value, int index, int filter)
{
    if (!m_lines)
        return;
    if (!isWritableKeyLine(key, value)) {
        rejectEdit(key);
        return;
    }
    const long pos = positionOf(key, index, filter);
    if (pos < 0) {
        // A negative index means that the new line replaces all matches: positionOf gave -1 for
        // it, so the old ones go first and one line is inserted. An index past the last match, say
        // 2 where two exist, removes nothing and adds a further line.
        if (index < 0)
            removeValues(key, -1, filter);
        insertValue(key, value, false, -1);
        return;
    }
    (*m_lines)[pos].value = value;
}

void SystemConfigSection::setValues(const QString& key, const QStringList& values, int filter)
{
    if (!m_lines)
        return;
    // All values are checked before the first removal, so one bad value leaves the old lines in
    // place rather than a half-replaced key.
    for (const QString& v : values) {
        if (!isWritableKeyLine(key, v)) {
            rejectEdit(key);
            return;
        }
    }
    removeValues(key, -1, filter);
    for (const QString& v : values)
        insertValue(key, v, filter == CommentedValues, -1);
}

// New keys go right after the last active line that has a value, ahead of trailing blanks and
// comments: for a = 1, a comment and a blank line the result is 1. With no such line it is the end
// of the list. Callers check m_lines first, since it is dereferenced here.
size_t SystemConfigSection::insertionPoint() const
{
    for (size_t i = m_lines->size(); i > 0; --i) {
        const SystemConfigLine& line = (*m_lines)[i - 1];
        if (!line.commentedOut && !line.value.isEmpty())
            return i;
    }
    return m_lines->size();
}

void SystemConfigSection::insertValue(const QString& key, const QString& value, bool commentedOut, int indent)
{
    if (!m_lines)
        return;
    if (!isWritableKeyLine(key, value)) {
        rejectEdit(key);
        return;
    }
    const size_t at = insertionPoint();
    m_lines->insert(m_lines->begin() + static_cast<long>(at), newLine(key, value, commentedOut, indent));
}

void SystemConfigSection::removeValues(const QString& key, int index, int filter)
{
    if (!m_lines)
        return;
    if (index >= 0) {
        const long pos = positionOf(key, index, filter);
        if (pos >= 0)
            m_lines->erase(m_lines->begin() + pos);
        return;
    }
    // Positions come in ascending order and are erased from the back, which keeps the remaining
    // ones valid: with matches at 1 and 4, erasing 1 first would shift the other to 3.
    const std::vector<size_t> found = positionsOf(key, filter);
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        m_lines->erase(m_lines->begin() + static_cast<long>(*it));
}

bool SystemConfigSection::setCommented(const QString& key, int index, bool commented)
{
    if (!m_lines)
        return false;
    // The index counts active and commented lines together, so a line keeps its index when its
    // state flips. A negative index changes every match, and the result is then true even when the
    // key has none.
    std::vector<size_t> targets = positionsOf(key, AllValues);
    if (index >= 0) {
        if (static_cast<size_t>(index) >= targets.size())
            return false;
        targets = {targets[index]};
    }
    for (size_t pos : targets)
        (*m_lines)[pos].commentedOut = commented;
    return true;
}

bool SystemConfigSection::commentOut(const QString& key, int index)
{
    return setCommented(key, index, true);
}

bool SystemConfigSection::uncomment(const QString& key, int index)
{
    return setCommented(key, index, false);
}

void SystemConfigSection::appendEmptyLine()
{
    appendLine(QString(), QString(), false, -1);
}

void SystemConfigSection::appendComment(const QString& text)
{
    appendLine(QString(), text, true, -1);
}

void SystemConfigSection::appendLine(const QString& key, const QString& value, bool commentedOut, int indent)
{
    insertLine(lineCount(), key, value, commentedOut, indent);
}

void SystemConfigSection::insertLine(int position, const QString& key, const QString& value, bool commentedOut,
                                     int indent)
{
    // A position equal to lineCount() is allowed and appends; appendLine depends on that.
    if (!m_lines || position < 0 || position > lineCount())
        return;
    // Without a key the text need only stay on one line, as for a comment; a key line must also
    // have a key that reads back unchanged.
    const bool writable = key.isEmpty() ? isWritableText(value) : isWritableKeyLine(key, value);
    if (!writable) {
        rejectEdit(key);
        return;
    }
    m_lines->insert(m_lines->begin() + position, newLine(key, value, commentedOut, indent));
}

void SystemConfigSection::insertComment(int position, const QString& text)
{
    insertLine(position, QString(), text, true, -1);
}

void SystemConfigSection::insertEmptyLine(int position)
{
    insertLine(position, QString(), QString(), false, -1);
}
