/*
 * Reduces the command line to one mode, with help for whatever cannot be acted on. version reads
 * the parser's stored value, so it means something only after parse.
 */
#include "updater_command_line.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Updater", text);
}

const QString kLatest = QStringLiteral("get-last-version");
const QString kList = QStringLiteral("list");
const QString kInstall = QStringLiteral("install");

} // namespace

UpdaterCommandLine::UpdaterCommandLine()
{
    m_parser.addHelpOption();
    m_parser.addOption({ kLatest, tr("Получить с сервера номер последней версии для текущей ОС") });
    m_parser.addOption({ kList, tr("Получить список доступных версий") });
    m_parser.addOption({ kInstall, tr("Установить новую версию"), QStringLiteral("version") });
}

UpdaterCommandLine::Mode UpdaterCommandLine::parse(const QStringList& arguments)
{
    // QCommandLineParser::parse reports errors by its result and does not exit, which leaves the
    // reaction to the caller.
    if (!m_parser.parse(arguments) || m_parser.isSet(QStringLiteral("help")))
        return Mode::Help;
    // The order settles combinations: the latest version wins over an installation, and that over
    // the list. An empty version falls through, so "--install= --list" lists.
    if (m_parser.isSet(kLatest))
        return Mode::LatestVersion;
    if (m_parser.isSet(kInstall) && !version().isEmpty())
        return Mode::Install;
    if (m_parser.isSet(kList))
        return Mode::List;
    return Mode::Help;
}

QString UpdaterCommandLine::version() const
{
    return m_parser.value(kInstall);
}

QString UpdaterCommandLine::helpText() const
{
    return m_parser.helpText();
}
