/*
 * Lists the certificates kept in GlobalVals and binds the chosen one to a local account. bindCert
 * gathers the certificate id, its displayed bytes and the slot first, then hands copies to a pool
 * task. The task reads the token again and writes the binding only if the bytes still match.
 */
#include "choose_cert_table_controller.h"

#include "bound_cert_writer.h"
#include "choose_cert_table_model.h"
#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "pool_task.h"
#include "qml_call_guard.h"
#include "token.h"

namespace {

// The certificate as the token holds it now. The window's table was read
// earlier: a token changed meanwhile must not get another certificate bound
// than the one the administrator saw.
QByteArray certificateStillOnToken(CK_SLOT_ID slot, const QString& certId, const QByteArray& shown)
{
    Token token(slot);
    const CertificateMap onToken = token.listCertificates();
    const auto found = onToken.constFind(certId);
    // The id alone is not enough, since other bytes may now stand under it. The empty check
    // matters too: without it, an empty shown value and an empty certificate on the token would
    // count as equal.
    if (found == onToken.constEnd() || found->raw.isEmpty() || found->raw != shown)
        throw DVException(ChooseCertTableController::tr(
            "Выбранный сертификат не совпадает с сертификатом на электронном ключе: список сертификатов изменился. "
            "Обновите список и выберите сертификат снова."));
    return found->raw;
}

} // namespace

ChooseCertTableController::ChooseCertTableController(ChooseCertTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

void ChooseCertTableController::updateModel()
{
    emit startUpdateProcess();
    QVector<ChooseCertTableRow> rows;
    for (const CertificateInfo& certificate : GlobalVals::instance()->certificates()) {
        // checkBox is left at the row's default, so a refresh does not carry over earlier ticks.
        ChooseCertTableRow row;
        row.certid = certificate.id;
        row.label = certificate.label;
        rows.append(row);
    }
    m_model->resetRows(rows);
    emit finishUpdateProcess();
}

bool ChooseCertTableController::bindCert(QString userName, int row)
{
    return guardedCall(tr("Ошибка в процессе привязки сертификата.") + QStringLiteral("\n\n"),
                       [this](const QString& m) { emit error(m); }, false, [&] {
                           const QString certId =
                               m_model->data(m_model->index(row, 0), ChooseCertTableModel::CertIdRole).toString();
                           // A row the model has no data for gives a null QVariant and so an empty
                           // id; it ends here too.
                           if (certId.isEmpty())
                               throw DVException(tr("Сертификат не выбран"));
                           const QByteArray shown = GlobalVals::instance()->certificate(certId).raw;
                           const GlobalVals* vals = GlobalVals::instance();
                           // The slot is that of the token current at this moment; choosing
                           // another token while the task runs does not redirect it.
                           const auto slot = static_cast<CK_SLOT_ID>(vals->token(vals->currentTokenIndex()).slotId);
                           // Everything is captured by value, so the task uses neither the model
                           // nor GlobalVals.
                           return runPoolTask([userName, certId, shown, slot] {
                               // A name that is no local account is refused first.
                               const BoundCertWriter writer(userName);
                               // The argument is evaluated before bind is entered, so a mismatch
                               // throws before bind writes anything.
                               writer.bind(certificateStillOnToken(slot, certId, shown), certId);
                               return true;
                           });
                       });
}

void ChooseCertTableController::translateClicked()
{
    guardedCall(QString(), [this](const QString& m) { emit error(m); }, [] { switchLanguage(); });
}
