#pragma once

#include "systemconfig_section.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

struct SystemConfigPatterns;

// Editor of INI-style system files (sssd.conf, krb5.conf, ...): the file is
// held as ordered sections of ordered lines so that single keys can be read
// and changed while comments, blank lines, unparsed lines, their order and
// the indentation of key lines survive a save. Saving writes every line in
// one layout: "key = value", "# comment", indentation in spaces, LF line ends.
// Also makes, lists, prunes and restores time-stamped backups of the file.
// Never throws: failures are reported by result plus lastError().
class SystemConfig
{
    Q_DECLARE_TR_FUNCTIONS(SystemConfig)

public:
    SystemConfig() = default;
    explicit SystemConfig(const QString& path, char commentChar = '#');

    bool load(const QString& path);
    // Replaces the file atomically (temporary file beside it, renamed over
    // it) keeping its owner, mode and security label; a symbolic link stays
    // a link and its target is replaced.
    bool save();
    QByteArray toLines();

    bool hasSection(const QString& name) const;
    // The index-th section of that name; a placeholder that ignores edits
    // when there is none. The result is a handle sharing the section's lines.
    SystemConfigSection section(const QString& name, int index = 0);
    const SystemConfigSection section(const QString& name, int index = 0) const;
    QStringList sectionNames() const;
    SystemConfigSection addSection(const QString& name);
    void removeSection(const QString& name, int index = -1);

    // Copies the file to its ".qzbackup_<time stamp>" name and keeps the
    // keepCount newest backups. Returns the new backup's path, empty on failure.
    QString backup(int keepCount);
    QStringList listBackups() const;
    // Puts a backup back over the file on disk; the model in memory is left alone.
    bool restore(const QString& backupPath);

    QString path() const { return m_path; }
    char commentChar() const { return m_commentChar; }
    QString lastError() const { return m_lastError; }

private:
    void parseLine(const SystemConfigPatterns& patterns, const QByteArray& raw, std::vector<int>& indents);
    void finishIndent(std::vector<int>& indents);
    SystemConfigSection appendSection(const QString& name, const QByteArray& header);
    void renderLine(const SystemConfigLine& line, int sectionIndent, QByteArray& out) const;
    QString nextBackupName() const;
    void pruneBackups(const QString& keep, int keepCount);
    bool setAside(const QString& target);
    void appendError(const QString& text);

    QString m_path;
    char m_commentChar = '#';
    std::vector<SystemConfigSection> m_sections;
    QString m_lastError;
};
