#include "version_number.h"

#include <QRegularExpression>

#include <tuple>

VersionNumber::VersionNumber(int major, int minor, int patch, int build)
    : m_major(major), m_minor(minor), m_patch(patch), m_build(build)
{
}

VersionNumber::VersionNumber(const QString& text)
{
    fromString(text);
}

bool VersionNumber::fromString(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        *this = VersionNumber();
        return false;
    }
    // A capture too large for an int converts to 0 (toInt's failure value).
    m_major = match.captured(1).toInt();
    m_minor = match.captured(2).toInt();
    m_patch = match.captured(3).toInt();
    m_build = match.captured(4).toInt();
    return true;
}

QString VersionNumber::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(m_major).arg(m_minor).arg(m_patch).arg(m_build);
}

bool VersionNumber::isValid() const
{
    return m_major >= 0 && m_minor >= 0 && m_patch >= 0 && m_build >= 0;
}

bool VersionNumber::operator==(const VersionNumber& other) const
{
    return std::tie(m_major, m_minor, m_patch, m_build) == std::tie(other.m_major, other.m_minor, other.m_patch, other.m_build);
}

bool VersionNumber::operator!=(const VersionNumber& other) const
{
    return !(*this == other);
}

bool VersionNumber::operator<(const VersionNumber& other) const
{
    // An invalid left side still sorts below a valid right side, because -1 is less than any
    // parsed part. As operator> swaps its operands, it is false whenever its left side is invalid.
    if (!other.isValid())
        return false;
    return std::tie(m_major, m_minor, m_patch, m_build) < std::tie(other.m_major, other.m_minor, other.m_patch, other.m_build);
}

bool VersionNumber::operator>(const VersionNumber& other) const
{
    return other < *this;
}

QDataStream& operator<<(QDataStream& out, const VersionNumber& version)
{
    // The casts fix the stored form at four 32-bit integers, in the order operator>> reads them.
    return out << qint32(version.m_major) << qint32(version.m_minor) << qint32(version.m_patch) << qint32(version.m_build);
}

QDataStream& operator>>(QDataStream& in, VersionNumber& version)
{
    qint32 major = 0, minor = 0, patch = 0, build = 0;
    in >> major >> minor >> patch >> build;
    version = VersionNumber(major, minor, patch, build);
    return in;
}
