#pragma once

#include <QCoreApplication>
#include <QString>

#include <p11-kit/pkcs11.h>

#include <optional>

// A slot id as the console options carry it: hexadecimal, as the launchers
// already written pass it, with or without "0x". The token tools list slot
// ids in decimal, so a refused id names the decimal reading too.
class SlotId
{
    Q_DECLARE_TR_FUNCTIONS(SlotId)

public:
    // Nothing for a text that is no hexadecimal number: 0 would pick
    // another token.
    static std::optional<CK_SLOT_ID> parse(const QString& text);
    // Throws DVException when no token sits in the slot; where the id read
    // as a decimal number names a slot with a token, the message says so.
    static void requireToken(CK_SLOT_ID slotId);
};
