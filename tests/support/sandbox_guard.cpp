/*
 * Tells a test program whether it runs inside the sandbox, from two signs that must agree, and
 * stops it otherwise.
 */
#include "sandbox_guard.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {
const char* const kMarker = "/etc/.dv-sandbox";
}

bool insideSandbox()
{
    const char* flag = std::getenv("DV_IN_SANDBOX");
    return flag && QByteArray(flag) == "1" && QFile::exists(QString::fromLatin1(kMarker));
}

QString sandboxDistro()
{
    QFile marker(QString::fromLatin1(kMarker));
    // A marker file without the environment variable still gives an empty name, since the full
    // check comes first.
    if (!insideSandbox() || !marker.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(marker.readAll()).trimmed();
}

void requireSandbox()
{
    if (insideSandbox())
        return;
    std::fprintf(stderr, "REFUSED: this test writes system files and must run inside tests/sandbox/dv-sandbox\n");
    std::abort();
}
