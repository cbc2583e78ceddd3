// Runs one program as the configurator runs the update client: under the
// termination guard, with the client's own grace for its clean-up, the main
// thread waiting for it without events. Ends with the program's status, or
// with the signal that ended it.
//
// Usage: dv_guarded_runner PROGRAM [ARGUMENT...]
#include "clean_up_grace.h"
#include "termination_guard.h"
#include "update_check.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TerminationGuard guard;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.setProgram(arguments.at(1));
    client.setArguments(arguments.mid(2));
    const CleanUpGrace grace(client, kUpdateClientEndGraceMsecs);
    client.start();
    client.waitForFinished(-1);
    // As the configurator ends after an installation: with exit(), which
    // leaves the guard in place. The client's status (0 after a clean-up
    // that a signal to us asked for) must not become ours.
    std::exit(client.exitCode());
}
