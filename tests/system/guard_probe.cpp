// Writes a marker into /etc/pam.d, but only after the sandbox guard lets it.
#include "sandbox_guard.h"

#include <QFile>

#include <cstdio>

int main()
{
    requireSandbox();
    QFile file(QStringLiteral("/etc/pam.d/common-auth"));
    if (!file.open(QIODevice::Append))
        return 2;
    file.write("# written by dv_guard_probe\n");
    std::printf("distro=%s\n", qPrintable(sandboxDistro()));
    return 0;
}
