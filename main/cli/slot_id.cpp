/*
 * Reads a typed slot id as hexadecimal and checks it against the slots that hold a token.
 */
#include "slot_id.h"

#include "dvexception.h"
#include "token.h"

#include <QVector>

std::optional<CK_SLOT_ID> SlotId::parse(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    // toULongLong would take a sign or its own prefix again.
    if (digits.isEmpty() || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        return std::nullopt;
    bool ok = false;
    // Base 16 whatever the prefix: "10" and "0x10" both give 16. A non-hexadecimal character or a
    // value too large for the type clears ok.
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<CK_SLOT_ID>(value);
}

void SlotId::requireToken(CK_SLOT_ID slotId)
{
    const QVector<CK_SLOT_ID> present = Token::slotList();
    if (present.contains(slotId))
        return;
    // Reads the same digits as decimal: id 18 is typed "12", so meant is 12, and if slot 12 has a
    // token the message says that 12 is c. Digits a to f leave no decimal reading.
    const QString typed = QString::number(slotId, 16);
    bool decimal = false;
    const qulonglong meant = typed.toULongLong(&decimal, 10);
    if (decimal && meant != slotId && present.contains(static_cast<CK_SLOT_ID>(meant))) {
        throw DVException(tr("В слоте %1 нет электронного ключа Orvane. Идентификаторы слотов шестнадцатеричные: "
                             "%1 — это %2")
                              .arg(typed, QString::number(meant, 16)));
    }
    throw DVException(tr("В слоте %1 нет электронного ключа Orvane (идентификаторы слотов шестнадцатеричные)").arg(typed));
}
