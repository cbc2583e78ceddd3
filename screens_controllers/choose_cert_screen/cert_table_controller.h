#pragma once

#include "global_vals.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class CertTableModel;

// Fills the certificate list from the selected token, marks the
// certificates bound to local accounts, keeps the current certificate and
// answers the token's label. The token is read on the global thread pool;
// the task hands its map back and only the GUI thread stores it in
// GlobalVals and fills the model, so QML never reads a map being written.
class CertTableController : public QObject
{
    Q_OBJECT

public:
    explicit CertTableController(CertTableModel* model, QObject* parent = nullptr);

    Q_INVOKABLE QString getTokenLabel();
    Q_INVOKABLE void updateModel();
    Q_INVOKABLE void setCurrentCert(int row);
    Q_INVOKABLE QString getCurrentCert();
    // The row of the certificate with this id; -1 when it is not listed.
    Q_INVOKABLE int rowOfCert(const QString& id) const;
    Q_INVOKABLE void setIsSettings(bool value);

    // SHA-1 digests of the certificates in the local accounts' bound files
    // (none on a distribution whose homes are not looked at).
    static QList<QByteArray> boundFingerprints();

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
    void error(QString msg);

public slots:
    void translateClicked();

private:
    void fillModel(const CertificateMap& certificates);

    CertTableModel* m_model;
    bool m_isSettings = false;
};
