#include "log_escape.h"

#include <QChar>
#include <QVector>

namespace {

bool passes(uint code)
{
    if (code == '\\')
        return false;
    // QChar::isPrint takes the line and paragraph separators for printable,
    // yet a log viewer breaks the line there.
    const QChar::Category category = QChar::category(code);
    return QChar::isPrint(code) && category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
}

QString escape(uint code)
{
    switch (code) {
    case '\\':
        return QStringLiteral("\\\\");
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    if (code < 0x100)
        return QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
    if (code < 0x10000)
        return QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\U%1").arg(code, 8, 16, QLatin1Char('0'));
}

} // namespace

QString escapedForLog(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // By code point, so that a character beyond the first plane (a pair of
    // surrogates, each not printable alone) passes whole.
    for (const uint code : text.toUcs4()) {
        if (passes(code))
            escaped += QString::fromUcs4(&code, 1);
        else
            escaped += escape(code);
    }
    return escaped;
}
