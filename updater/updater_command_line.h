#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The update client's options. The first mode that applies wins: help, the
// latest version, an installation with a non-empty version, the list; with
// none of them (or options the parser rejects) the help is printed.
class UpdaterCommandLine
{
public:
    enum class Mode { Help, LatestVersion, Install, List };

    UpdaterCommandLine();
    // Parses the arguments (the program name first).
    Mode parse(const QStringList& arguments);
    QString version() const;
    QString helpText() const;

private:
    QCommandLineParser m_parser;
};
