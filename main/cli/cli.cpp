#include "cli.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

CommandLine::CommandLine()
{
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    if (!m_parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", m_parser.errorText().toLocal8Bit().constData());
        std::exit(1);
    }
    if (m_parser.isSet(QStringLiteral("help")))
        m_parser.showHelp(0);
}

void CommandLine::runUnprivilegedModes()
{
    if (m_parser.isSet(QStringLiteral("version")))
        m_parser.showVersion();
}

void CommandLine::runPrivilegedModes()
{
    // No configuration jobs in this build: nothing asks for one.
}
