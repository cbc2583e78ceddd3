// libFuzzer target for the system file parser: any input must load, save
// back byte for byte, and take a key edit that reads back after a reload
// without disturbing the sections.
#include "systemconfig.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_systemconfig: %s\n", what);
        std::abort();
    }
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
    check(file.write(data) == data.size(), "short write of the input file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.conf"));
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    writeFile(path, input);

    SystemConfig config(path);
    check(config.lastError().isEmpty(), "load failed");
    check(config.toLines() == input, "unchanged model does not give the input back");

    const QStringList names = config.sectionNames();
    if (names.isEmpty())
        return 0;
    const QString key = QStringLiteral("fuzz_key");
    const QString value = QStringLiteral("fuzz value=1");
    config.section(names.first()).setValue(key, value);
    const QByteArray edited = config.toLines();
    check(config.save(), "save failed");

    SystemConfig reloaded(path);
    check(reloaded.sectionNames() == names, "an edit changed the sections");
    check(reloaded.section(names.first()).value(key) == value, "the edited value does not read back");
    check(reloaded.toLines() == edited, "load and save of an edited file is not stable");
    return 0;
}
