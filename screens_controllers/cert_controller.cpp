/*
 * Creates and removes certificates on the selected token and describes them to the windows field
 * by field. A request is checked first, then its values and the slot are copied into a pool task,
 * and guardedCall turns a failure into the error signal and a false result. The selection and the
 * certificate map are read from GlobalVals. Nothing here writes that map, so it has to be read
 * from the token again after a certificate was made or removed.
 */
#include "cert_controller.h"

#include "cert_info.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "pool_task.h"
#include "qml_call_guard.h"
#include "token.h"

#include <QMap>

#include <functional>
#include <string>

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The fields of one new certificate, as the creation window passes them.
struct NewCertificate {
    QString pin;
    QString userName;
    QString subdivision;
    QString date;
    QString address;
    QString country;
    QString key;
    QString city;
    QString id;
    QString organization;
    QString owner;
    QString publisher;
};

// Looks the selection up on each call, so callers take the slot and the model they need before
// they start a task.
TokenInfo selectedToken()
{
    const GlobalVals* vals = GlobalVals::instance();
    return vals->token(vals->currentTokenIndex());
}

CK_SLOT_ID selectedSlot()
{
    return static_cast<CK_SLOT_ID>(selectedToken().slotId);
}

// Key pair and certificate on the token. A failure after the key pair was
// made destroys its keys before it is reported, so a failed attempt leaves
// no objects of its id behind.
void makeCertificate(const NewCertificate& c, CK_SLOT_ID slot, const QString& model)
{
    Token token(c.pin, slot);
    // The key pair has to come first, because generateCertificate takes its handles. The same id,
    // key and date go to both calls.
    const Token::KeyPair keys = token.generateKeyPair(c.id, c.key, c.date);
    try {
        token.generateCertificate(keys, model, c.userName, c.subdivision, c.address, c.country, c.city, c.id,
                                  c.organization, c.key, c.date, c.owner, c.publisher);
    } catch (const DVException&) {
        // Zero is PKCS#11's invalid handle, so a key that was never made is skipped.
        for (const CK_OBJECT_HANDLE key : {keys.first, keys.second}) {
            if (key != 0)
                token.deleteProfile(key);
        }
        throw;
    }
}

void removeCertificate(const QString& pin, CK_SLOT_ID slot, const QString& id)
{
    log(LogInfo, CertController::tr("Удаление сертификата ") + id + CertController::tr(" [Начало]"));
    Token token(pin, slot);
    // Nothing to destroy is no success: the list the user chose from is out
    // of date.
    if (!token.listCertificates().contains(id))
        throw DVException(CertController::tr("Сертификат не найден на электронном ключе"));
    token.deleteCertificate(id);
    log(LogInfo, CertController::tr("Удаление сертификата ") + id + CertController::tr(" [Успех]"));
}

// Compares the whole model name, case included; a name with one more suffix is not a match and is
// shown as RSA 2048.
bool isGostModel(const QString& model)
{
    return model == QLatin1String("Stellon GOST") || model == QLatin1String("Orvane GOST 2.0");
}

// What the creation window shows of a certificate still to be made.
void addNewCertificateFields(QMap<QString, QString>& fields)
{
    fields.insert(QStringLiteral("pub_key"), isGostModel(selectedToken().model)
                                                 ? QStringLiteral("ГОСТ Р 34.11/34.10-2001 (OID 1.2.643.2.2.3)")
                                                 : QStringLiteral("RSA 2048"));
    // This throws when no id is free. By then pub_key is in the map, so it can still be shown,
    // while id_c and serial_number_c stay absent.
    const QString id = newTwoDigitId();
    fields.insert(QStringLiteral("id_c"), id);
    // Only shown, never stored: the serial the token gives the certificate
    // is its own.
    const std::size_t hash = std::hash<std::string>{}(id.toUtf8().toStdString());
    fields.insert(QStringLiteral("serial_number_c"), QString::number(static_cast<quint64>(hash)));
}

QString domainOf(const CertificateInfo& c)
{
    // Without an '@' this is -1, and mid(at + 1) would be the whole altName; the test for at >= 0
    // below keeps that from passing as a domain.
    const int at = c.altName.indexOf(QLatin1Char('@'));
    for (const QString& candidate : {at >= 0 ? c.altName.mid(at + 1) : QString(), c.domain,
                                     c.subjectAttribute(dnAttributeNames::organizationName),
                                     c.issuerAttribute(dnAttributeNames::organizationName)}) {
        if (!candidate.isEmpty())
            return candidate;
    }
    return QString();
}

// Adds nothing when the current id has no record in the map, so these fields then read as empty.
void addCurrentCertificateFields(QMap<QString, QString>& fields)
{
    const QString id = currentCertificate();
    if (!GlobalVals::instance()->hasCertificate(id))
        return;
    const CertificateInfo c = GlobalVals::instance()->certificate(id);
    fields.insert(QStringLiteral("username"), c.subjectAttribute(dnAttributeNames::commonName));
    fields.insert(QStringLiteral("date"),
                  c.notBefore.toString(kDateFormat) + QStringLiteral(" - ") + c.notAfter.toString(kDateFormat));
    fields.insert(QStringLiteral("country"), c.subjectAttribute(dnAttributeNames::countryName));
    fields.insert(QStringLiteral("city"), c.subjectAttribute(dnAttributeNames::localityName));
    fields.insert(QStringLiteral("organization"), c.subjectAttribute(dnAttributeNames::organizationName));
    fields.insert(QStringLiteral("subdivision"), c.subjectAttribute(dnAttributeNames::organizationalUnitName));
    fields.insert(QStringLiteral("address"), c.subjectAttribute(dnAttributeNames::emailAddress));
    fields.insert(QStringLiteral("key"), c.label);
    fields.insert(QStringLiteral("id"), id);
    fields.insert(QStringLiteral("owner"), c.subjectAttribute(dnAttributeNames::commonName));
    fields.insert(QStringLiteral("publisher"), c.issuerAttribute(dnAttributeNames::commonName));
    fields.insert(QStringLiteral("serial_number"), c.serial);
    fields.insert(QStringLiteral("version"), c.version);
    fields.insert(QStringLiteral("domainComponent"), c.domain);
    fields.insert(QStringLiteral("domain"), domainOf(c));
}

} // namespace

CertController::CertController(QObject* parent) : QObject(parent)
{
}

// True means that the task has finished and the certificate is on the token. A request refused
// beforehand emits warning, a failure during the work emits error; both return false.
bool CertController::createCert(QString pin, QString userName, QString subdivision, QString date, QString addess,
                                 QString country, QString key, QString city, QString id, QString organization,
                                 QString owner, QString publisher)
{
    const GlobalVals* vals = GlobalVals::instance();
    QString refusal;
    // Only the first failed check is reported: with no token selected and an empty PIN the user
    // sees the message about the token.
    if (vals->currentTokenIndex() < 0)
        refusal = tr("Не выбран электронный ключ Orvane");
    else if (vals->hasCertificate(id))
        refusal = tr("Сертификат с таким ID контейнера уже существует, укажите другой.");
    else if (pin.isEmpty())
        refusal = tr("PIN-код не может быть пустым");
    if (!refusal.isEmpty()) {
        emit warning(refusal);
        return false;
    }
    // Filled by position, so the values must stand in the order of the struct's fields. They are
    // all QString, and the compiler would not notice two of them swapped.
    const NewCertificate c{pin, userName, subdivision, date, addess, country, key, city, id, organization, owner, publisher};
    const CK_SLOT_ID slot = selectedSlot();
    const QString model = selectedToken().model;
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [&] {
        // The task captures copies, as it runs on another thread. An exception from it skips the
        // success message below.
        runPoolTask([c, slot, model] { makeCertificate(c, slot, model); });
        log(LogInfo, tr("Создание сертификата ") + id + tr(" для пользователя ") + userName + tr(" [Успех]"));
        return true;
    });
}

// Here -1 means that no token is selected, while 0 is a selected token without certificates. The
// count is that of the stored map; the token itself is not asked.
int CertController::getCertsNumber()
{
    const GlobalVals* vals = GlobalVals::instance();
    return vals->currentTokenIndex() < 0 ? -1 : vals->certificates().size();
}

bool CertController::checkRootCertValidityInFile(QString fileName)
{
    // False is either the answer of readX509FromFile or a failure; only the failure also emits
    // error.
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false,
                       [&] { return readX509FromFile(fileName); });
}

bool CertController::removeCert(QString pin)
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [&] {
        // Id and slot are fixed before the task starts, since the GUI handles events while it runs
        // and the user may select something else meanwhile.
        const QString id = currentCertificate();
        // Thrown inside the guarded call, so a missing selection reaches the user through error,
        // just as a token failure does.
        if (id.isEmpty())
            throw DVException(tr("Сертификат не выбран"));
        const CK_SLOT_ID slot = selectedSlot();
        runPoolTask([pin, slot, id] { removeCertificate(pin, slot, id); });
        return true;
    });
}

// Builds the fields of both the certificate to be made and the current one, then picks one. Their
// names must stay distinct, as in id_c and id, because a later insert under the same name would
// replace the earlier value.
QString CertController::getInfo(QString field)
{
    // Never fails: a field that cannot be made reads as empty.
    QMap<QString, QString> fields;
    try {
        addNewCertificateFields(fields);
    } catch (const DVException&) {
        // All ninety container ids are taken; DVException has logged it.
    }
    addCurrentCertificateFields(fields);
    return fields.value(field);
}
