#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class BindCertTableModel;
struct CertificateInfo;

// Fills the list of local accounts with the certificate bound to each and
// the account's logon policy (read from the local policy groups, never
// changed by reading), changes a policy on the global thread pool, unbinds
// a certificate, and prepares a bound certificate's details for the
// certificate information window. The model changes on the GUI thread only.
class BindCertTableController : public QObject
{
    Q_OBJECT

public:
    explicit BindCertTableController(BindCertTableModel* model, QObject* parent = nullptr);

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
    void error(QString msg);

public slots:
    void translateClicked();

public:
    Q_INVOKABLE bool removeAllCerts(QString userName);
    Q_INVOKABLE bool setCertificateInfo(QString userName);
    Q_INVOKABLE QString getCertificateInfo(QString key);
    Q_INVOKABLE void updateModel();
    Q_INVOKABLE QStringList getPolicyModel();
    Q_INVOKABLE bool setAuthPolicy(int row, int policy);
    Q_INVOKABLE QString getCurrentUser(int row);
    Q_INVOKABLE bool getBinding(int row);

    // What the certificate information window shows of a bound
    // certificate, by its keys.
    static QMap<QString, QString> certificateDetails(const CertificateInfo& certificate);

private:
    bool isTableRow(int row) const;

    BindCertTableModel* m_model;
    QMap<QString, QString> m_certificateInfo;
};
