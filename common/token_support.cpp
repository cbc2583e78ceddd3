/*
 * Converts PINs, labels, sizes and times between Qt types and the forms a PKCS#11 library works
 * with, and wraps its slot-list and object-search sequences. Text sizes are counted in bytes,
 * because the fields they fill are measured in bytes. The functions keep no state between calls,
 * and the two wrappers hand the library's return code back in a result struct for the caller to
 * judge. The library must be initialized before either wrapper is called.
 */
#include "token_support.h"

#include "pkcs11_errors.h"

#include <QUuid>

namespace TokenSupport {

namespace {

// Enough for tokens that keep arriving while the list is read; the caller
// reports the last answer if they never stop.
constexpr int SlotListAttempts = 8;

QByteArray cutAtNul(QByteArray bytes)
{
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

QByteArray pinBytes(const QString& pin)
{
    return cutAtNul(pin.toUtf8());
}

QString fixedFieldText(const unsigned char* field, std::size_t size)
{
    // The field carries no terminator of its own, so the size bounds the copy; trimming then
    // removes the blank padding.
    const QByteArray raw(reinterpret_cast<const char*>(field), static_cast<int>(size));
    return QString::fromUtf8(cutAtNul(raw)).trimmed();
}

QByteArray paddedLabel(const QString& label)
{
    QByteArray bytes = label.toUtf8();
    if (bytes.size() < static_cast<int>(LabelFieldSize))
        bytes.append(QByteArray(static_cast<int>(LabelFieldSize) - bytes.size(), ' '));
    return bytes;
}

QByteArray labelField(const QString& label)
{
    QByteArray bytes = paddedLabel(label);
    int end = static_cast<int>(LabelFieldSize);
    if (bytes.size() > end) {
        // bytes.at(end) is the first byte to be dropped: a continuation byte there means the cut
        // would split a character. With 31 ASCII letters and one two-byte letter, end steps from
        // 32 back to 31, the whole letter goes, and the final padding adds one blank to make 32
        // again.
        while (end > 0 && isUtf8Continuation(bytes.at(end)))
            --end;
        bytes.truncate(end);
    }
    return paddedLabel(QString::fromUtf8(bytes));
}

QString memoryText(CK_ULONG freeMemory, CK_ULONG totalMemory)
{
    if (totalMemory == 0 || totalMemory == CK_UNAVAILABLE_INFORMATION || freeMemory == CK_UNAVAILABLE_INFORMATION)
        return QStringLiteral("0 Kb(0%)");
    // Whole part and remainder apart, so that a large free size does not
    // wrap when multiplied by 100.
    const CK_ULONG percent = freeMemory / totalMemory * 100 + freeMemory % totalMemory * 100 / totalMemory;
    // Both divisions round down: 36000 free of 75000 gives "35 Kb(48%)".
    return QStringLiteral("%1 Kb(%2%)").arg(QString::number(freeMemory / 1024), QString::number(percent));
}

QString errorDescription(CK_RV rv)
{
    return pkcs11ErrorText(rv).value_or(QString());
}

QZ_PROFILE_DATE profileDate(const QDateTime& localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    return QZ_PROFILE_DATE{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

QByteArray newProfileId()
{
    return QUuid::createUuid().toByteArray(QUuid::WithBraces);
}

SlotListResult readSlotList()
{
    SlotListResult result;
    for (int attempt = 0; attempt < SlotListAttempts; ++attempt) {
        CK_ULONG count = 0;
        result.rv = C_GetSlotList(CK_TRUE, nullptr, &count);
        if (result.rv != CKR_OK) {
            result.failedCall = SlotListCall::Count;
            return result;
        }
        result.ids = QVector<CK_SLOT_ID>(static_cast<int>(count), 0);
        if (count == 0) {
            result.failedCall = SlotListCall::None;
            return result;
        }
        // Here count goes in as the room in ids and comes back as the number of ids written. If
        // all attempts answer CKR_BUFFER_TOO_SMALL, that code is what the caller gets, with
        // failedCall at List and no ids.
        result.rv = C_GetSlotList(CK_TRUE, result.ids.data(), &count);
        if (result.rv == CKR_OK) {
            // A token pulled between the calls shortens the list.
            result.ids.resize(static_cast<int>(count));
            result.failedCall = SlotListCall::None;
            return result;
        }
        result.failedCall = SlotListCall::List;
        if (result.rv != CKR_BUFFER_TOO_SMALL)
            break;
    }
    result.ids.clear();
    return result;
}

SearchResult findObjects(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> searchTemplate,
                         CK_ULONG maxObjects)
{
    SearchResult result;
    result.rv = C_FindObjectsInit(session, searchTemplate.data(), static_cast<CK_ULONG>(searchTemplate.size()));
    if (result.rv != CKR_OK)
        return result;

    QVector<CK_OBJECT_HANDLE> handles(static_cast<int>(maxObjects), 0);
    CK_ULONG found = 0;
    const CK_RV findRv = C_FindObjects(session, handles.data(), maxObjects, &found);
    // Closed before findRv is looked at, since the session could not start another search
    // otherwise. The search's own error outranks one from closing it, and either leaves the
    // handles empty.
    const CK_RV finalRv = C_FindObjectsFinal(session);
    result.rv = findRv != CKR_OK ? findRv : finalRv;
    if (result.rv == CKR_OK) {
        handles.resize(static_cast<int>(found));
        result.handles = handles;
    }
    return result;
}

} // namespace TokenSupport
