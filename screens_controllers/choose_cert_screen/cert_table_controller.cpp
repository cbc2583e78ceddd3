/*
 * Reads the selected token's certificates into two places that have to agree: the map in
 * GlobalVals and the rows of the list model. updateModel empties both, has a pool task read the
 * token, stores the new map and lets fillModel build the rows. fillModel marks a certificate as
 * bound when its SHA-1 digest is among those of the local accounts' bound files. The id kept in a
 * row leads back to the record in the map and serves as the current selection.
 */
#include "cert_table_controller.h"

#include "bound_cert_writer.h"
#include "bound_certificate.h"
#include "cert_table_model.h"
#include "commondata.h"
#include "logger.h"
#include "pool_task.h"
#include "qml_call_guard.h"
#include "token.h"

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Opens the selected token without logging in and reads its certificates.
CertificateMap readCurrentTokenCertificates(CK_SLOT_ID slot)
{
    Token token(slot);
    return token.listCertificates();
}

} // namespace

CertTableController::CertTableController(CertTableModel* model, QObject* parent) : QObject(parent), m_model(model)
{
}

QString CertTableController::getTokenLabel()
{
    const GlobalVals* vals = GlobalVals::instance();
    // Held in a local, so that the found iterator and constEnd() belong to the same map.
    const TokenMap tokens = vals->tokens();
    const auto found = tokens.constFind(vals->currentTokenIndex());
    return found == tokens.constEnd() ? QString() : found->label;
}

void CertTableController::updateModel()
{
    emit startUpdateProcess();
    log(LogInfo, tr("Получение всех сертификатов с токена [Начало]"));
    m_model->resetRows({});
    // The map and the list always agree: neither keeps a previous token's
    // certificates when this read fails.
    GlobalVals::instance()->setCertificates(CertificateMap());
    guardedCall(tr("Ошибка в процессе получения списка сертификатов:\n"), [this](const QString& m) { emit error(m); },
                [this] {
                    const GlobalVals* vals = GlobalVals::instance();
                    // Read before the task starts and captured by value, so the task itself needs
                    // nothing from GlobalVals.
                    const auto slot = static_cast<CK_SLOT_ID>(vals->token(vals->currentTokenIndex()).slotId);
                    const CertificateMap certificates = runPoolTask([slot] { return readCurrentTokenCertificates(slot); });
                    // Stored before the rows are filled, so that a view reacting to new rows
                    // already finds a record for each id.
                    GlobalVals::instance()->setCertificates(certificates);
                    fillModel(certificates);
                    log(LogInfo, tr("Получение всех сертификатов с токена [Успех]"));
                });
    // Stands outside the guarded call, so a reported failure also ends the update that
    // startUpdateProcess announced.
    emit finishUpdateProcess();
}

QList<QByteArray> CertTableController::boundFingerprints()
{
    QList<QByteArray> fingerprints;
    for (const UserInfo& account : localUsers()) {
        if (BoundCertWriter::existingFileOf(account).isEmpty())
            continue;
        // A refused or unreadable file has no digest and matches nothing.
        const BoundCertificate bound(account);
        if (!bound.certificate().sha1.isEmpty())
            fingerprints.append(bound.certificate().sha1);
    }
    return fingerprints;
}

void CertTableController::fillModel(const CertificateMap& certificates)
{
    // Collected once for the whole list, since it goes through the accounts and reads their files.
    const QList<QByteArray> bound = boundFingerprints();
    QVector<CertTableRow> rows;
    for (const CertificateInfo& certificate : certificates) {
        CertTableRow row;
        row.subject = certificate.subjectAttribute(dnAttributeNames::commonName);
        row.issuer = certificate.issuerAttribute(dnAttributeNames::commonName);
        row.validity = certificate.notBefore.toString(kDateFormat) + QStringLiteral(" - ") +
                       certificate.notAfter.toString(kDateFormat);
        row.id = certificate.id;
        row.isCA = certificate.isCA;
        // Without a digest there is nothing to compare, so such a certificate is shown as not
        // bound.
        row.isBound = !certificate.sha1.isEmpty() && bound.contains(certificate.sha1);
        rows.append(row);
    }
    m_model->resetRows(rows);
}

void CertTableController::setCurrentCert(int row)
{
    // A negative row means that nothing is selected and clears the current certificate.
    if (row < 0) {
        setCurrentCertificate(QString());
        return;
    }
    const QString id = m_model->data(m_model->index(row, 3), CertTableModel::IdRole).toString();
    log(LogInfo, tr("Установка текущего сертификата ") + id + tr(" [Успех]"));
    setCurrentCertificate(id);
}

QString CertTableController::getCurrentCert()
{
    return currentCertificate();
}

int CertTableController::rowOfCert(const QString& id) const
{
    // An empty id stops the loop before the first row, so it cannot match a row whose own id is
    // empty.
    for (int row = 0; !id.isEmpty() && row < m_model->rowCount(); ++row) {
        if (m_model->data(m_model->index(row, 3), CertTableModel::IdRole).toString() == id)
            return row;
    }
    return -1;
}

void CertTableController::setIsSettings(bool value)
{
    m_isSettings = value;
}

void CertTableController::translateClicked()
{
    guardedCall(QString(), [this](const QString& m) { emit error(m); }, [] { switchLanguage(); });
}
