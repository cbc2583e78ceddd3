#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Which lines of a key an operation sees: active ones, commented-out ones or
// both. Any other value matches no line.
enum ValueFilter { ActiveValues = 0, CommentedValues = 1, AllValues = 2 };

// One line of a section. Lines read from the file remember the bytes of
// their key and value, so that text the locale's encoding cannot represent
// is written back as it was read while the line keeps that key and value.
struct SystemConfigLine
{
    QString key;        // empty for blank, comment and unparsed lines
    QString value;      // key line: value; comment: text; other: whole line
    bool commentedOut = false;
    int indent = -1;    // spaces before a key line; -1: the section's indent

    QByteArray keyBytes;   // key as read, written while it decodes to key
    QByteArray valueBytes; // value as read, written while it decodes to value
};

using SystemConfigLines = std::vector<SystemConfigLine>;

// A light handle on one section: copies share the line list, so an edit made
// through any copy is seen by the owning SystemConfig. A handle without a
// line list (the placeholder for a missing section) ignores edits and reads
// as empty.
class SystemConfigSection
{
public:
    SystemConfigSection() = default;
    SystemConfigSection(const QString& name, int indent, std::shared_ptr<SystemConfigLines> lines,
                        const QByteArray& header = QByteArray());

    const QString& name() const { return m_name; }
    int indent() const { return m_indent; }
    bool isPlaceholder() const { return !m_lines; }
    int lineCount() const;
    const SystemConfigLines& lines() const;

    QString value(const QString& key, int index = 0, int filter = ActiveValues) const;
    QStringList values(const QString& key, int filter = ActiveValues) const;
    int count(const QString& key, int filter = ActiveValues) const;
    QStringList keys(int filter = ActiveValues) const;
    bool hasKey(const QString& key, bool includeCommented = false) const;

    void setValue(const QString& key, const QString& value, int index = 0, int filter = ActiveValues);
    void setValues(const QString& key, const QStringList& values, int filter = ActiveValues);
    void insertValue(const QString& key, const QString& value, bool commentedOut = false, int indent = -1);
    void removeValues(const QString& key, int index = -1, int filter = ActiveValues);
    bool commentOut(const QString& key, int index = -1);
    bool uncomment(const QString& key, int index = -1);

    void appendEmptyLine();
    void appendComment(const QString& text);
    void appendLine(const QString& key, const QString& value, bool commentedOut = false, int indent = -1);
    void insertLine(int position, const QString& key, const QString& value, bool commentedOut = false,
                    int indent = -1);
    void insertComment(int position, const QString& text);
    void insertEmptyLine(int position);

    // The header as read: "[name]" with the name's bytes, and the "*" that
    // marks a final Kerberos section; empty for sections made by the
    // program, which get a plain "[name]" line.
    const QByteArray& header() const { return m_header; }

private:
    friend class SystemConfig;

    // Positions in the line list of the key's lines that pass the filter.
    std::vector<size_t> positionsOf(const QString& key, int filter) const;
    // Position of the index-th of them, or -1.
    long positionOf(const QString& key, int index, int filter) const;
    size_t insertionPoint() const;
    bool setCommented(const QString& key, int index, bool commented);
    static bool isWritableKeyLine(const QString& key, const QString& value);
    static bool isWritableText(const QString& text);

    QString m_name;
    int m_indent = 0;
    std::shared_ptr<SystemConfigLines> m_lines;
    QByteArray m_header;
};
