#include "systemconfig.h"

#include "logger.h"
#include "systemconfig_file.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

struct SystemConfigPatterns
{
    QRegularExpression header;
    QRegularExpression comment;
    QRegularExpression keyLine;
};

namespace {

const QString kBackupInfix = QStringLiteral(".qzbackup_");
const QString kAsideSuffix = QStringLiteral("_before-restore");
const QString kStampFormat = QStringLiteral("yyyy-MM-dd_hh-mm-ss");
constexpr int kReserveBytes = 10240;
constexpr int kTabWidth = 4;
constexpr int kMaxSameSecondBackups = 99;

// A key runs up to the first '=' or blank, so "ldap_search_base=dc=x,dc=y"
// keeps "dc=x,dc=y" as its value.
SystemConfigPatterns makePatterns(char commentChar)
{
    const QString cc = QRegularExpression::escape(QString(QLatin1Char(commentChar)));
    return {QRegularExpression(QStringLiteral("^\\s*\\[([^\\]]+)\\]")),
            QRegularExpression(QStringLiteral("^\\s*%1 ?").arg(cc)),
            QRegularExpression(QStringLiteral("^\\s*%1?\\s*([^=\\s]+)\\s*=\\s*(\\S.*)").arg(cc))};
}

int indentWidth(const QString& prefix)
{
    int width = 0;
    for (QChar c : prefix)
        width += c == QLatin1Char('\t') ? kTabWidth : 1;
    return width;
}

// The line's bytes up to a NUL byte, without the CR/LF run at the end.
QByteArray lineBytes(const QByteArray& raw)
{
    QByteArray bytes = raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0'));
    int end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r'))
        --end;
    bytes.truncate(end);
    return bytes;
}

// Text that does not decode in the locale's encoding (a comment in another
// 8-bit code page) would not survive a decode and encode, so a key or value
// keeps the bytes it was read as while it is unchanged.
QByteArray storedOrEncoded(const QByteArray& stored, const QString& text)
{
    if (!stored.isEmpty() && QString::fromLocal8Bit(stored) == text)
        return stored;
    return text.toLocal8Bit();
}

// The header as written back: text after the closing bracket is dropped,
// except a "*" right after it, which makes a Kerberos section final.
QByteArray headerBytes(const QByteArray& bytes, const QRegularExpressionMatch& header)
{
    const bool final = bytes.mid(header.capturedEnd(0), 1) == "*";
    return '[' + bytes.mid(header.capturedStart(1), header.capturedLength(1)) + (final ? "]*" : "]");
}

SystemConfigLine textLine(const QByteArray& bytes, bool commentedOut)
{
    SystemConfigLine line;
    line.valueBytes = bytes;
    line.value = QString::fromLocal8Bit(bytes);
    line.commentedOut = commentedOut;
    line.indent = 0;
    return line;
}

// text is the line's bytes as Latin-1, so positions in it are byte offsets.
SystemConfigLine bodyLine(const SystemConfigPatterns& patterns, const QByteArray& bytes, const QString& text)
{
    const QRegularExpressionMatch comment = patterns.comment.match(text);
    const QRegularExpressionMatch key = patterns.keyLine.match(text);
    if (!key.hasMatch())
        return comment.hasMatch() ? textLine(bytes.mid(comment.capturedEnd(0)), true) : textLine(bytes, false);
    // Trimmed of the blanks sssd and Kerberos trim, not of other spaces.
    SystemConfigLine line = textLine(bytes.mid(key.capturedStart(2)).trimmed(), comment.hasMatch());
    line.keyBytes = bytes.mid(key.capturedStart(1), key.capturedLength(1));
    line.key = QString::fromLocal8Bit(line.keyBytes);
    // A commented line's indentation is what stands between the marker and the key.
    const int from = line.commentedOut ? comment.capturedEnd(0) : 0;
    line.indent = indentWidth(text.mid(from, std::max(key.capturedStart(1) - from, 0)));
    return line;
}

} // namespace

SystemConfig::SystemConfig(const QString& path, char commentChar) : m_commentChar(commentChar)
{
    load(path);
}

bool SystemConfig::load(const QString& path)
{
    m_path = path;
    m_lastError.clear();
    m_sections.clear();
    if (!QFileInfo::exists(path)) {
        m_lastError = tr("Файл %1 не существует").arg(path);
        return false;
    }
    QByteArray data;
    QString error;
    if (!sysfile::readAll(path, data, error)) {
        m_lastError = tr("Не удалось открыть файл %1 для чтения. %2").arg(path, error);
        return false;
    }
    const SystemConfigPatterns patterns = makePatterns(m_commentChar);
    std::vector<int> indents;
    int start = 0;
    while (start < data.size()) {
        const int newline = data.indexOf('\n', start);
        const int end = newline < 0 ? data.size() : newline + 1;
        parseLine(patterns, data.mid(start, end - start), indents);
        start = end;
    }
    finishIndent(indents);
    return true;
}

// Lines are matched byte by byte, as sssd and Kerberos read them (Latin-1
// maps every byte to one character); key, value and text are decoded from
// the locale's encoding afterwards.
void SystemConfig::parseLine(const SystemConfigPatterns& patterns, const QByteArray& raw, std::vector<int>& indents)
{
    const QByteArray bytes = lineBytes(raw);
    const QString text = QString::fromLatin1(bytes);
    const QRegularExpressionMatch header = patterns.header.match(text);
    if (header.hasMatch()) {
        finishIndent(indents);
        const QByteArray name = bytes.mid(header.capturedStart(1), header.capturedLength(1));
        appendSection(QString::fromLocal8Bit(name), headerBytes(bytes, header));
        return;
    }
    if (m_sections.empty())
        appendSection(QString(), QByteArray());
    const SystemConfigLine line = bodyLine(patterns, bytes, text);
    if (!line.key.isEmpty() && !line.commentedOut)
        indents.push_back(line.indent);
    m_sections.back().m_lines->push_back(line);
}

// The section's default indentation is the median of its active key lines'.
void SystemConfig::finishIndent(std::vector<int>& indents)
{
    if (m_sections.empty() || indents.empty())
        return;
    std::sort(indents.begin(), indents.end());
    m_sections.back().m_indent = indents[indents.size() / 2];
    indents.clear();
}

// A section ending in a key line gets an empty line before the next header.
SystemConfigSection SystemConfig::appendSection(const QString& name, const QByteArray& header)
{
    if (!m_sections.empty()) {
        SystemConfigSection& last = m_sections.back();
        if (last.lineCount() > 0 && !last.lines().back().key.isEmpty())
            last.appendEmptyLine();
    }
    m_sections.emplace_back(name, 0, std::make_shared<SystemConfigLines>(), header);
    return m_sections.back();
}

void SystemConfig::renderLine(const SystemConfigLine& line, int sectionIndent, QByteArray& out) const
{
    if (line.commentedOut) {
        out += m_commentChar;
        out += ' ';
    }
    if (line.key.isEmpty()) {
        out += storedOrEncoded(line.valueBytes, line.value);
    } else if (line.value.isEmpty()) {
        // sssd and krb5 reject a bare key, so an empty value keeps its '='.
        log(LogWarning, tr("Пустое значение ключа %1 в файле %2").arg(line.key, m_path));
        out += storedOrEncoded(line.keyBytes, line.key) + " = ";
    } else {
        const int indent = line.indent < 0 ? sectionIndent : line.indent;
        out += QByteArray(std::max(indent, 0), ' ');
        out += storedOrEncoded(line.keyBytes, line.key) + " = " + storedOrEncoded(line.valueBytes, line.value);
    }
    out += '\n';
}

QByteArray SystemConfig::toLines()
{
    m_lastError.clear();
    QByteArray out;
    out.reserve(kReserveBytes);
    bool afterKeyLine = false;
    for (const SystemConfigSection& section : m_sections) {
        if (!section.name().isEmpty()) {
            // A key added at the end of a section gets the empty line before
            // the next header now, as the next load would add it: a saved
            // file loads and saves back to the same bytes.
            if (afterKeyLine)
                out += '\n';
            out += section.header().isEmpty() ? '[' + section.name().toLocal8Bit() + ']' : section.header();
            out += '\n';
        }
        for (const SystemConfigLine& line : section.lines())
            renderLine(line, section.indent(), out);
        afterKeyLine = section.lineCount() > 0 && !section.lines().back().key.isEmpty();
    }
    return out;
}

bool SystemConfig::save()
{
    const QByteArray data = toLines();
    if (m_path.isEmpty()) {
        m_lastError = tr("Файл %1 не существует").arg(m_path);
        return false;
    }
    const QString target = sysfile::resolveTarget(m_path);
    QString error;
    if (!sysfile::replaceFile(target, data, target, error)) {
        m_lastError = error;
        return false;
    }
    return true;
}

bool SystemConfig::hasSection(const QString& name) const
{
    return std::any_of(m_sections.begin(), m_sections.end(),
                       [&name](const SystemConfigSection& s) { return s.name() == name; });
}

const SystemConfigSection SystemConfig::section(const QString& name, int index) const
{
    int seen = 0;
    for (const SystemConfigSection& s : m_sections) {
        if (s.name() == name && seen++ == index)
            return s;
    }
    qCritical() << "SystemConfig::section: Can not find section" << name << "with index" << index;
    return SystemConfigSection();
}

SystemConfigSection SystemConfig::section(const QString& name, int index)
{
    return static_cast<const SystemConfig&>(*this).section(name, index);
}

QStringList SystemConfig::sectionNames() const
{
    QStringList names;
    for (const SystemConfigSection& s : m_sections)
        names << s.name();
    return names;
}

SystemConfigSection SystemConfig::addSection(const QString& name)
{
    return appendSection(name, QByteArray());
}

void SystemConfig::removeSection(const QString& name, int index)
{
    int seen = 0;
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (it->name() == name && (index < 0 || seen++ == index)) {
            // Handles held elsewhere share the list: they must see it empty.
            it->m_lines->clear();
            it = m_sections.erase(it);
        } else {
            ++it;
        }
    }
}

void SystemConfig::appendError(const QString& text)
{
    m_lastError += text;
}

// Two backups within one second get a counter after the time stamp, which
// sorts after the plain stamp and before the next second.
QString SystemConfig::nextBackupName() const
{
    const QString base = QFileInfo(m_path).absoluteFilePath() + kBackupInfix
                         + QDateTime::currentDateTime().toString(kStampFormat);
    if (!QFileInfo::exists(base))
        return base;
    for (int n = 1; n <= kMaxSameSecondBackups; ++n) {
        const QString name = base + QStringLiteral("_%1").arg(n, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(name))
            return name;
    }
    return base;
}

QString SystemConfig::backup(int keepCount)
{
    m_lastError.clear();
    const QString name = nextBackupName();
    QByteArray data;
    QString error;
    if (!sysfile::readAll(m_path, data, error)
        || !sysfile::createFile(name, data, sysfile::resolveTarget(m_path), error)) {
        m_lastError = error;
        return QString();
    }
    if (keepCount >= 1)
        pruneBackups(name, keepCount);
    return name;
}

void SystemConfig::pruneBackups(const QString& keep, int keepCount)
{
    QStringList older = listBackups();
    older.removeAll(keep);
    std::sort(older.begin(), older.end(), std::greater<QString>());
    while (older.size() >= keepCount) {
        QFile file(older.takeLast());
        if (!file.remove())
            appendError(tr("Не удалось удалить файл %1 (%2). ").arg(file.fileName(), file.errorString()));
    }
}

QStringList SystemConfig::listBackups() const
{
    const QFileInfo info(m_path);
    const QString prefix = info.fileName() + kBackupInfix;
    QStringList found;
    const QDir dir(info.absolutePath());
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(prefix))
            found << entry.absoluteFilePath();
    }
    return found;
}

bool SystemConfig::restore(const QString& backupPath)
{
    m_lastError.clear();
    if (!QFileInfo::exists(backupPath)) {
        m_lastError = tr("Файл %1 не существует").arg(backupPath);
        return false;
    }
    const QString target = sysfile::resolveTarget(m_path);
    // Without its aside copy the live file is not replaced.
    if (QFileInfo::exists(target) && !setAside(target))
        return false;
    QString error;
    QByteArray data;
    const QString attributesFrom = QFileInfo::exists(target) ? target : backupPath;
    if (!sysfile::readAll(backupPath, data, error) || !sysfile::replaceFile(target, data, attributesFrom, error)) {
        appendError(tr("Не удалось восстановить файл из резервной копии %1").arg(backupPath));
        return false;
    }
    return true;
}

// A copy, not a move: the live file stays in place until the restored one
// replaces it.
bool SystemConfig::setAside(const QString& target)
{
    const QString aside = m_path + kBackupInfix + kAsideSuffix;
    const QFileInfo old(aside);
    if ((old.exists() || old.isSymLink()) && !QFile::remove(aside))
        appendError(tr("Не удалось удалить копию старого файла %1").arg(aside));
    QByteArray current;
    QString error;
    if (!sysfile::readAll(target, current, error) || !sysfile::createFile(aside, current, target, error)) {
        appendError(tr("Не удалось переместить текущий файл в %1. %2").arg(aside, error));
        return false;
    }
    return true;
}
