// The tokens present: one TokenInfo per slot that holds a token, with what the
// maker's library tells of its reader. Opens no session.

#include "token.h"

#include "dvexception.h"
#include "logger.h"
#include "pkcs11_errors.h"
#include "token_models.h"
#include "token_support.h"

#include <cstring>

using namespace TokenSupport;

namespace {

QString versionText(const CK_VERSION& version)
{
    return QStringLiteral("%1.%2").arg(version.major).arg(version.minor);
}

// The reader's name is the blank-padded slot description up to its padding.
QByteArray readerNameOf(const CK_SLOT_INFO& slotInfo)
{
    QByteArray name(reinterpret_cast<const char*>(slotInfo.slotDescription), sizeof slotInfo.slotDescription);
    const int nul = name.indexOf('\0');
    if (nul >= 0)
        name.truncate(nul);
    const int padding = name.indexOf("  ");
    if (padding >= 0)
        name.truncate(padding);
    return name;
}

// Text of a reader-property string, which comes in the local 8-bit encoding
// and may be only NUL bytes when the library failed to fill it.
QString readerText(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes.constData());
}

} // namespace

QMap<int, TokenInfo> Token::listTokens()
{
    const SlotListResult present = readSlotList();
    if (present.failedCall == SlotListCall::Count)
        throw DVException(tr("Ошибка в процессе получения количества электронных ключей Orvane. Код возврата:%1")
                              .arg(errorDescription(present.rv)));
    if (present.failedCall == SlotListCall::List)
        throw DVException(tr("Ошибка в процессе получения списка электронных ключей Orvane. Код возврата:%1")
                              .arg(errorDescription(present.rv)));

    QMap<int, TokenInfo> tokens;
    for (int index = 0; index < present.ids.size(); ++index) {
        const CK_SLOT_ID slotId = present.ids.at(index);
        CK_TOKEN_INFO info;
        std::memset(&info, 0, sizeof info);
        const CK_RV rv = C_GetTokenInfo(slotId, &info);
        if (rv != CKR_OK) {
            // A token that cannot be read is left out; the others still show.
            log(LogInfo, tr("Ошибка при получении информации по электронному ключу Orvane. Код возврата:%1")
                             .arg(errorDescription(rv)));
            continue;
        }
        tokens.insert(index, tokenInfoRecord(index, slotId, info));
    }
    return tokens;
}

TokenInfo Token::tokenInfoRecord(int index, CK_SLOT_ID slotId, const CK_TOKEN_INFO& info)
{
    const ReaderProperties reader = readerProperties(slotId);
    TokenInfo record;
    record.clear();
    record.index = index;
    record.slotId = static_cast<std::int32_t>(slotId);
    record.label = fixedFieldText(info.label);
    record.modelNumber = readerText(reader.modelNumber);
    record.model = fixedFieldText(info.model);
    record.hardwareVersion = versionText(info.hardwareVersion);
    record.firmwareVersion = versionText(info.firmwareVersion);
    record.serialNumber = readerText(reader.serialNumber);
    record.memory = memoryText(info.ulFreePublicMemory, reader.totalMemory);
    record.productName = detectModel(record.modelNumber);
    return record;
}

ReaderProperties Token::readerProperties(CK_SLOT_ID slotId)
{
    CK_SLOT_INFO slotInfo;
    std::memset(&slotInfo, 0, sizeof slotInfo);
    CK_RV rv = C_GetSlotInfo(slotId, &slotInfo);
    if (rv != CKR_OK)
        log(LogWarning, pkcs11ErrorMessage(tr("Невозможно получить информацию о токене. Код возврата: %1 (%2)"), rv));
    const QByteArray readerName = readerNameOf(slotInfo);

    // First the lengths and the total memory, then the strings.
    QZ_READER_PROPERTIES record;
    std::memset(&record, 0, sizeof record);
    rv = QZ_GetReaderPropertiesEx(readerName.constData(), QZ_READER_BY_NAME, &record);
    if (rv != CKR_OK)
        log(LogWarning, pkcs11ErrorMessage(tr("Ошибка в функции QZ_GetReaderProperties. Код возврата: %1 (%2)"), rv));

    ReaderProperties properties;
    properties.totalMemory = record.totalMemory;
    properties.modelNumber = QByteArray(static_cast<int>(record.ulModelNumberLength), '\0');
    properties.serialNumber = QByteArray(static_cast<int>(record.ulSerialNumberLength), '\0');
    record.pModelNumber = properties.modelNumber.isEmpty() ? nullptr : reinterpret_cast<CK_CHAR_PTR>(properties.modelNumber.data());
    record.pSerialNumber = properties.serialNumber.isEmpty() ? nullptr : reinterpret_cast<CK_CHAR_PTR>(properties.serialNumber.data());

    rv = QZ_GetReaderPropertiesEx(readerName.constData(), QZ_READER_BY_NAME, &record);
    if (rv != CKR_OK) {
        log(LogWarning, pkcs11ErrorMessage(tr("Ошибка в функции QZ_GetReaderProperties. Код возврата: %1 (%2)"), rv));
        return properties;
    }
    // The library sets the lengths to the bytes it wrote.
    if (record.ulModelNumberLength < static_cast<CK_ULONG>(properties.modelNumber.size()))
        properties.modelNumber.truncate(static_cast<int>(record.ulModelNumberLength));
    if (record.ulSerialNumberLength < static_cast<CK_ULONG>(properties.serialNumber.size()))
        properties.serialNumber.truncate(static_cast<int>(record.ulSerialNumberLength));
    return properties;
}

QString Token::detectModel(const QString& modelNumber)
{
    return productNameForModelNumber(modelNumber);
}
