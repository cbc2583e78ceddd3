#pragma once

#include <QDataStream>
#include <QString>

#include <cstdint>

// Distribution release as the update server knows it; one byte on the wire.
enum class OsVersion : std::uint8_t {
    Unknown = 0,
    RedOs72 = 1,
    RedOs73 = 2,
    Astra16 = 3,
    Astra212 = 4,
    Alt8 = 5,
    Alt9 = 6,
    Ubuntu = 7,
};

QString osVersionToString(OsVersion version);
OsVersion osVersionFromString(const QString& text);
OsVersion osVersionFromText(const QString& text);
OsVersion detectOsVersion();
// The same detection below another root directory (tests point it at a fixture).
OsVersion detectOsVersionIn(const QString& rootDir);

QDataStream& operator<<(QDataStream& out, OsVersion version);
QDataStream& operator>>(QDataStream& in, OsVersion& version);
