/*
 * Carries one token's details as a plain value that a QVariant can hold; a new or cleared record
 * has -1 for index and slot.
 */
#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// One token as the token list found it.
struct TokenInfo {
    std::int64_t index = -1;
    std::int32_t slotId = -1;
    QString label;
    QString modelNumber;
    QString model;
    QString extraText;
    QString hardwareVersion;
    QString firmwareVersion;
    QString serialNumber;
    QString memory;
    QString productName;
    bool extraFlag = false;

    void clear() { *this = TokenInfo(); }
};

Q_DECLARE_METATYPE(TokenInfo)
