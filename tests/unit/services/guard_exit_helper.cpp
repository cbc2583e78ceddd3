// Ends as the configurator ends after an installed update: by exit() from
// the main thread, with the termination guard's thread still running and
// just woken by children that ended (an orphan that came back, the middle
// process of a detached start). Its status must be exit()'s.
#include "termination_guard.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TerminationGuard guard;
    for (int i = 0; i < 3; ++i) {
        QProcess opener;
        opener.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("(exit 3) & exit 0") });
        if (!opener.waitForFinished(60000))
            return 2;
    }
    QProcess::startDetached(QStringLiteral("true"), QStringList());
    std::exit(0);
}
