#pragma once

#include <QDataStream>
#include <QString>

// Four dotted integers: major.minor.patch.build. Any negative part makes the
// version invalid; a default-constructed one has all parts at -1.
class VersionNumber
{
public:
    VersionNumber() = default;
    VersionNumber(int major, int minor, int patch, int build);
    explicit VersionNumber(const QString& text);

    // Takes the first "N.N.N.N" anywhere in the text; without one every part
    // becomes -1 and the result is false.
    bool fromString(const QString& text);
    QString toString() const;
    bool isValid() const;

    int major() const { return m_major; }
    int minor() const { return m_minor; }
    int patch() const { return m_patch; }
    int build() const { return m_build; }

    bool operator==(const VersionNumber& other) const;
    bool operator!=(const VersionNumber& other) const;
    // False whenever the right-hand side is invalid.
    bool operator<(const VersionNumber& other) const;
    bool operator>(const VersionNumber& other) const;

    friend QDataStream& operator<<(QDataStream& out, const VersionNumber& version);
    friend QDataStream& operator>>(QDataStream& in, VersionNumber& version);

private:
    int m_major = -1;
    int m_minor = -1;
    int m_patch = -1;
    int m_build = -1;
};
