/*
 * Works out which distribution release is installed from the release files below a root directory,
 * and converts the result to and from short text codes and a one-byte stream form. Detection reads
 * the files in a fixed order and hands the text of one to its own rule, going on until a rule
 * recognises a release. The text conversions share one code table, and input that matches nothing
 * comes out as Unknown.
 */
#include "os_version.h"

#include <QFile>
#include <QRegularExpression>

#include <array>
#include <optional>

namespace {

struct KnownCode {
    OsVersion version;
    const char* text;
};

// Lookups walk this list in order, so the first listed code wins.
const std::array<KnownCode, 7> kKnownCodes = { {
    { OsVersion::RedOs72, "ro7.2" },
    { OsVersion::RedOs73, "ro7.3" },
    { OsVersion::Astra16, "al1.6" },
    { OsVersion::Astra212, "al2.12" },
    { OsVersion::Alt8, "alt8" },
    { OsVersion::Alt9, "alt9" },
    { OsVersion::Ubuntu, "ubuntu" },
} };

std::optional<QString> readReleaseFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The text ends at the first NUL byte, or at the end of the file when it holds none.
    return QString::fromLocal8Bit(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size()))));
}

OsVersion fromRedOs(const QString& text)
{
    // The closing bracket must follow the second number: "MUROM (7.3)" captures "7.3", while
    // "MUROM (7.3.1)" does not match.
    const auto match = QRegularExpression(QStringLiteral("MUROM\\s+\\((\\d+\\.\\d+)\\)")).match(text);
    if (!match.hasMatch())
        return OsVersion::Unknown;
    if (match.captured(1) == QLatin1String("7.2"))
        return OsVersion::RedOs72;
    if (match.captured(1) == QLatin1String("7.3"))
        return OsVersion::RedOs73;
    return OsVersion::Unknown;
}

OsVersion fromAstra(const QString& text)
{
    if (text.contains(QLatin1String("smolensk")))
        return OsVersion::Astra16;
    if (text.contains(QLatin1String("orel")))
        return OsVersion::Astra212;
    return OsVersion::Unknown;
}

OsVersion fromAlt(const QString& text)
{
    // Blanks must stand on both sides of the number, and a line end counts as one. " 9.1 "
    // captures "9" and drops the minor part; " 10 " captures "10" and ends as Unknown.
    const auto match = QRegularExpression(QStringLiteral("\\s+(\\d+)(\\.\\d+)?\\s+")).match(text);
    if (!match.hasMatch())
        return OsVersion::Unknown;
    if (match.captured(1) == QLatin1String("8"))
        return OsVersion::Alt8;
    if (match.captured(1) == QLatin1String("9"))
        return OsVersion::Alt9;
    return OsVersion::Unknown;
}

OsVersion fromOsRelease(const QString& text)
{
    return text.contains(QLatin1String("Ubuntu")) ? OsVersion::Ubuntu : OsVersion::Unknown;
}

} // namespace

QString osVersionToString(OsVersion version)
{
    for (const auto& known : kKnownCodes) {
        if (known.version == version)
            return QString::fromLatin1(known.text);
    }
    return QStringLiteral("unknown");
}

OsVersion osVersionFromString(const QString& text)
{
    for (const auto& known : kKnownCodes) {
        if (text == QLatin1String(known.text))
            return known.version;
    }
    return OsVersion::Unknown;
}

OsVersion osVersionFromText(const QString& text)
{
    for (const auto& known : kKnownCodes) {
        // Finds a code anywhere in longer text, so "image-alt9-x64" gives Alt9, where
        // osVersionFromString wants the whole text equal.
        if (text.contains(QLatin1String(known.text)))
            return known.version;
    }
    return OsVersion::Unknown;
}

OsVersion detectOsVersionIn(const QString& rootDir)
{
    using Rule = OsVersion (*)(const QString&);
    const std::array<std::pair<const char*, Rule>, 4> rules = { {
        { "/etc/redos-release", fromRedOs },
        { "/etc/astra_version", fromAstra },
        { "/etc/altlinux-release", fromAlt },
        { "/etc/os-release", fromOsRelease },
    } };
    for (const auto& [path, rule] : rules) {
        const auto text = readReleaseFile(rootDir + QLatin1String(path));
        // A file that cannot be opened and one whose rule answers Unknown both pass the turn to
        // the next path.
        if (!text)
            continue;
        const OsVersion version = rule(*text);
        if (version != OsVersion::Unknown)
            return version;
    }
    return OsVersion::Unknown;
}

OsVersion detectOsVersion()
{
    return detectOsVersionIn(QString());
}

QDataStream& operator<<(QDataStream& out, OsVersion version)
{
    return out << static_cast<qint8>(version);
}

QDataStream& operator>>(QDataStream& in, OsVersion& version)
{
    qint8 raw = 0;
    in >> raw;
    const auto value = static_cast<std::uint8_t>(raw);
    // The bound is one past Ubuntu (7) and must grow with the enum. A byte of 8 or more, such as
    // -1 read as 255, becomes Unknown.
    version = value < 8 ? static_cast<OsVersion>(value) : OsVersion::Unknown;
    return in;
}
