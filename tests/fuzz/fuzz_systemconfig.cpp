// libFuzzer target for the system file parser: any input must load, save in
// a layout that loads back to the same file and the same values, and take a
// key edit that reads back after a reload without disturbing the sections.
#include "systemconfig.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborting is what makes libFuzzer report the input as a crash and keep it; the message names the
// broken rule.
void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_systemconfig: %s\n", what);
        std::abort();
    }
}

void writeFile(const QString& path, const QByteArray& data)
{
    // The file is closed, and so flushed, when this function returns, before SystemConfig opens
    // the path.
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
    check(file.write(data) == data.size(), "short write of the input file");
}

// Every line of every section, as the callers see it.
bool sameLines(const SystemConfig& a, const SystemConfig& b)
{
    const QStringList names = a.sectionNames();
    if (b.sectionNames() != names)
        return false;
    for (int i = 0; i < names.size(); ++i) {
        // Sections may share a name, so each is addressed by name and position among its
        // namesakes. For names A, B, A and i = 2, the two names before it hold one A, which gives
        // index 1.
        const int index = names.mid(0, i).count(names.at(i));
        const SystemConfigSection x = a.section(names.at(i), index);
        const SystemConfigSection y = b.section(names.at(i), index);
        for (const QString& key : x.keys(AllValues)) {
            if (y.values(key, ActiveValues) != x.values(key, ActiveValues)
                || y.values(key, CommentedValues) != x.values(key, CommentedValues))
                return false;
        }
        // The loop walks only the keys of x; this comparison catches keys that only y has, and a
        // different order.
        if (y.keys(AllValues) != x.keys(AllValues))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One directory serves the whole process, and each input overwrites the same file.
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.conf"));
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    writeFile(path, input);

    SystemConfig config(path);
    check(config.lastError().isEmpty(), "load failed");
    const QByteArray saved = config.toLines();
    check(config.save(), "save failed");
    SystemConfig resaved(path);
    // Compared with the first serialised form and not with the raw input, since the first save may
    // change the layout; from then on it must stay the same.
    check(resaved.toLines() == saved, "load and save of a saved file is not stable");
    check(sameLines(config, resaved), "a saved file reads back with other sections, keys or values");

    const QStringList names = config.sectionNames();
    if (names.isEmpty())
        return 0;
    const QString key = QStringLiteral("fuzz_key");
    // The space and the equals sign are deliberate: a value containing the separator has to
    // survive saving and parsing.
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
