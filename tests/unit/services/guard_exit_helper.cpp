// Ends as the configurator ends after an installed update: by exit() from
// the main thread, with the termination guard's thread still running and
// just woken by children that ended (an orphan that came back, the middle
// process of a detached start). Its status must be exit()'s.
#include "termination_guard.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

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
    // As a detached start does: a middle process that ends at once, waited
    // for; its SIGCHLD wakes the guard's thread just as we end. Its child
    // does nothing but end, so a lock another thread held at the fork
    // cannot stop it.
    const pid_t middle = ::fork();
    if (middle == 0)
        ::_exit(0);
    if (middle > 0)
        ::waitpid(middle, nullptr, 0);
    std::exit(0);
}
