#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Model fields (CK_TOKEN_INFO.model) by which the code tells token kinds apart.
namespace TokenModels {
inline constexpr char Lumen[] = "Orvane Lumen";
inline constexpr char Pro[] = "PRO";
inline constexpr char StellonGost[] = "Stellon GOST";
inline constexpr char Gost2[] = "Orvane GOST 2.0";
inline constexpr char Ds[] = "Orvane DS";
inline constexpr char Flash2[] = "Orvane Flash2";
} // namespace TokenModels

// Which vendor record holds a token kind's PIN counters.
enum class PinCounterKind { None, Pki, Gost, Ds };

// Product name -> comma-separated model codes that tokens of that product
// report. Built before main() and never changed, so any thread may read it.
const QMap<QString, QString>& tokenModelTable();

// A product name as the user reads it, in the program's language: the
// table's names carry Russian words that English has its own for.
QString productDisplayName(const QString& productName);

// Product name for a reader's model number: "Stellon" when it carries no
// model code, "Pellmar Labs" when no product lists the code.
QString productNameForModelNumber(const QString& modelNumber);

// Counter record of a token kind, by its trimmed model field.
PinCounterKind pinCounterKindOf(const QString& model);

// Whether a token may be chosen by its position in the slot list, judged by
// the raw 16-byte model field (prefix match, no trimming).
bool isAcceptedByPosition(const QByteArray& rawModelField);
