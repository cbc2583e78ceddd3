#pragma once

#include <QObject>
#include <QString>

class ChooseCertTableModel;

// Fills the binding window's certificate table from the shared certificate
// map and binds a certificate of it to a local account. The binding writes
// the account's bound file and cache entry through BoundCertWriter; it binds
// only the certificate the window shows: one the token no longer holds, or
// holds with other bytes, is refused.
class ChooseCertTableController : public QObject
{
    Q_OBJECT

public:
    explicit ChooseCertTableController(ChooseCertTableModel* model, QObject* parent = nullptr);

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
    void error(QString msg);

public slots:
    void translateClicked();

public:
    Q_INVOKABLE void updateModel();
    Q_INVOKABLE bool bindCert(QString userName, int row);

private:
    ChooseCertTableModel* m_model;
};
