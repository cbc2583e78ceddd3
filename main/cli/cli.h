#pragma once

#include <QCommandLineParser>

// The console mode. This build knows only the help and version options:
// the help ends the process while the command line is parsed, the version
// in runUnprivilegedModes; an unknown option ends it with status 1.
class CommandLine
{
public:
    CommandLine();

    void runUnprivilegedModes();
    void runPrivilegedModes();

private:
    QCommandLineParser m_parser;
};
