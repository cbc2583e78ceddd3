/*
 * Runs one updater command and turns its outcome into the process's exit code. The arguments are
 * parsed first, so help is answered before the configuration is read. The other modes build a
 * client from the configured server and the detected system, and pass on what its method returns.
 * Exceptions thrown on that way end in main(), which logs them, prints them to stderr and returns
 * Client::kFailure.
 */
#include "dvexception.h"
#include "logger.h"
#include "os_version.h"
#include "qzdrovak_config.h"
#include "update_client.h"
#include "updater_command_line.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

const char* const kMainConfigPath = "/usr/local/etc/qzdrovak/qzdrovak.conf";

void printError(const QString& text)
{
    // Held in a named variable so that the pointer from constData() stays valid through the print.
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

int runMode(const UpdaterCommandLine& commandLine, UpdaterCommandLine::Mode mode)
{
    QzdrovakConfig config{ QLatin1String(kMainConfigPath) };
    ClientSettings settings;
    settings.server = config.server();
    settings.os = detectOsVersion();
    Client client(settings);
    switch (mode) {
    case UpdaterCommandLine::Mode::LatestVersion:
        return client.getLastVersion();
    case UpdaterCommandLine::Mode::Install:
        return client.install(commandLine.version());
    case UpdaterCommandLine::Mode::List:
        return client.list();
    // main() answers Help before it gets here; the case completes the switch.
    case UpdaterCommandLine::Mode::Help:
        break;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to exist before arguments() is called below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qzdrovakupdater"));
    QCoreApplication::setApplicationVersion(QLatin1String(DV_VERSION));

    UpdaterCommandLine commandLine;
    const UpdaterCommandLine::Mode mode = commandLine.parse(QCoreApplication::arguments());
    if (mode == UpdaterCommandLine::Mode::Help) {
        std::fputs(commandLine.helpText().toUtf8().constData(), stdout);
        return 0;
    }
    try {
        return runMode(commandLine, mode);
    } catch (const DVException& e) {
        log(LogError, QCoreApplication::translate("Updater", "Ошибка: %1").arg(e.message));
        printError(e.message);
    } catch (const std::exception& e) {
        // what() gives bytes without an encoding; they are read as the locale's.
        const QString message = QString::fromLocal8Bit(e.what());
        log(LogError, QCoreApplication::translate("Updater", "Ошибка: %1").arg(message));
        printError(message);
    } catch (...) {
        log(LogError, QCoreApplication::translate("Updater", "Неизвестная ошибка"));
        printError(QStringLiteral("Unknown error"));
    }
    return Client::kFailure;
}
