#include "log_escape.h"

#include <QChar>
#include <QCoreApplication>
#include <QStringList>
#include <QTextCodec>
#include <QVector>

#include <algorithm>

namespace {

constexpr int kUtf8Mib = 106;

QString tr(const char* text)
{
    return QCoreApplication::translate("Updater", text);
}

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

QString escapedCode(uint code)
{
    return passes(code) ? QString::fromUcs4(&code, 1) : escape(code);
}

// How many bytes the UTF-8 character starting with lead takes; 0 when no
// character starts with it.
int utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

} // namespace

QString escapedForLog(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // By code point, so that a character beyond the first plane (a pair of
    // surrogates, each not printable alone) passes whole.
    for (const uint code : text.toUcs4())
        escaped += escapedCode(code);
    return escaped;
}

bool decodedUtf8Exactly(const QByteArray& bytes, QString* text)
{
    // QString::fromUtf8 drops a leading byte order mark: the name would lose it.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = QTextCodec::codecForMib(kUtf8Mib)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 && text->toUtf8() == bytes;
}

QString escapedBytesForLog(const QByteArray& bytes)
{
    QString escaped;
    for (int at = 0; at < bytes.size();) {
        const int length = utf8Length(static_cast<unsigned char>(bytes.at(at)));
        QString character;
        if (length > 0 && decodedUtf8Exactly(bytes.mid(at, length), &character) && !character.isEmpty()) {
            escaped += escapedForLog(character);
            at += length;
        } else {
            escaped += escape(static_cast<unsigned char>(bytes.at(at)));
            ++at;
        }
    }
    return escaped;
}

QString boundedForLog(const QString& text, int maxChars, KeptEnd kept)
{
    const QVector<uint> codes = text.toUcs4();
    QStringList pieces;
    int length = 0;
    // Whole escapes only: half of one would read as other text.
    for (int i = 0; i < codes.size(); ++i) {
        const QString piece = escapedCode(codes.at(kept == KeptEnd::Start ? i : codes.size() - 1 - i));
        if (length + piece.size() > maxChars)
            break;
        length += piece.size();
        pieces << piece;
    }
    if (kept == KeptEnd::Finish)
        std::reverse(pieces.begin(), pieces.end());
    QString bounded = pieces.join(QString());
    if (pieces.size() < codes.size()) {
        const QString mark = kept == KeptEnd::Start ? tr("…[конец обрезан, всего символов: %1]") : tr("[начало обрезано, всего символов: %1]");
        bounded += mark.arg(text.size());
    }
    return bounded;
}
