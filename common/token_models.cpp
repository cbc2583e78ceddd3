#include "token_models.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// The longest entry of a row's code list that the model number contains, or
// 0. Lets a row naming the full model ("QZ090-6") beat one that only shares
// the five-character code ("QZ090").
int longestEntryWithin(const QString& codeList, const QString& modelNumber)
{
    int longest = 0;
    const QStringList entries = codeList.split(QLatin1Char(','));
    for (const QString& rawEntry : entries) {
        const QString entry = rawEntry.trimmed();
        if (!entry.isEmpty() && modelNumber.contains(entry))
            longest = std::max(longest, entry.size());
    }
    return longest;
}

} // namespace

const QMap<QString, QString>& tokenModelTable()
{
    // Names with Russian words are marked for the catalogues: matching uses
    // them as they are, productDisplayName() shows them in English.
    static const QMap<QString, QString> table = {
        {QStringLiteral("Orvane PKI"), QStringLiteral("QZ000, QZ200, QZ300, QZ500")},
        {QStringLiteral("Orvane PRO"), QStringLiteral("QZ009, QZ209, QZ309")},
        {QStringLiteral("Orvane PKI/Flash"), QStringLiteral("QZ210, QZ212, QZ411")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane ГОСТ/Flash")), QStringLiteral("QZ213, QZ215, QZ414")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane PKI/ГОСТ/Flash")), QStringLiteral("QZ216, QZ219, QZ417")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane ГОСТ")), QStringLiteral("QZ001, QZ201, QZ301, QZ501")},
        {QStringLiteral("Orvane PKI/BIO"), QStringLiteral("QZ203, QZ303")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane PKI/ГОСТ")), QStringLiteral("QZ005, QZ205, QZ305, QZ505")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane PRO/ГОСТ")), QStringLiteral("QZ004-P, QZ204-P, QZ304-P")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane PKI/BIO/ГОСТ")), QStringLiteral("QZ208, QZ308")},
        {QStringLiteral("Orvane LT"), QStringLiteral("QZ090")},
        {QStringLiteral("Orvane LT+"), QStringLiteral("QZ090-6, QZ290-6")},
        {QStringLiteral("Orvane WebKey"), QStringLiteral("QZ600")},
        {QStringLiteral("Orvane U2F"), QStringLiteral("QZ602")},
        {QStringLiteral("Orvane U2F/WebKey"), QStringLiteral("QZ603")},
        {QStringLiteral("Orvane KeyGuard"), QStringLiteral("QZ030, QZ230, QZ330")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane-2 ГОСТ")), QStringLiteral("QZ006, QZ206, QZ306, QZ506, QZ266-6.Q01")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane-2 PKI/ГОСТ")), QStringLiteral("QZ007, QZ207, QZ307, QZ507, QZ267-6.Q01")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane-2 PKI/BIO/ГОСТ")), QStringLiteral("QZ238, QZ338")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane-2 PRO/ГОСТ")), QStringLiteral("QZ034, QZ234, QZ334")},
        {QStringLiteral(QT_TRANSLATE_NOOP("TokenModels", "Orvane SF/ГОСТ")), QStringLiteral("QZ225-IT.I04T03T04, QZ225-IT.I05T03T04")},
    };
    return table;
}

QString productDisplayName(const QString& productName)
{
    return QCoreApplication::translate("TokenModels", productName.toUtf8().constData());
}

QString productNameForModelNumber(const QString& modelNumber)
{
    // A local object: matching compiles the pattern lazily, and the function
    // runs on pool threads as well as the GUI thread.
    const QRegularExpression codePattern(QStringLiteral("QZ[0-9]{3}"));
    const QRegularExpressionMatch match = codePattern.match(modelNumber);
    if (!match.hasMatch())
        return QStringLiteral("Stellon");

    const QString code = match.captured(0);
    QString product;
    int bestEntryLength = -1;
    // The table is ordered by product name and ties keep the first row, so a
    // code listed by several rows gives the same answer on every run.
    const QMap<QString, QString>& table = tokenModelTable();
    for (auto row = table.cbegin(); row != table.cend(); ++row) {
        if (!row.value().contains(code))
            continue;
        const int entryLength = longestEntryWithin(row.value(), modelNumber);
        if (entryLength > bestEntryLength) {
            bestEntryLength = entryLength;
            product = row.key();
        }
    }
    return product.isEmpty() ? QStringLiteral("Pellmar Labs") : product;
}

PinCounterKind pinCounterKindOf(const QString& model)
{
    if (model == QLatin1String(TokenModels::Lumen) || model == QLatin1String(TokenModels::Pro))
        return PinCounterKind::Pki;
    if (model == QLatin1String(TokenModels::StellonGost) || model == QLatin1String(TokenModels::Gost2))
        return PinCounterKind::Gost;
    if (model == QLatin1String(TokenModels::Ds))
        return PinCounterKind::Ds;
    // "Orvane Flash2" and every unknown kind keep no counters.
    return PinCounterKind::None;
}

bool isAcceptedByPosition(const QByteArray& rawModelField)
{
    static constexpr std::array<const char*, 5> accepted = {
        TokenModels::Lumen, TokenModels::StellonGost, TokenModels::Gost2, TokenModels::Pro, TokenModels::Ds};
    for (const char* model : accepted) {
        if (rawModelField.startsWith(model))
            return true;
    }
    return false;
}
