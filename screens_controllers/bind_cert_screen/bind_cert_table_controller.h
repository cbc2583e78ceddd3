#pragma once

#include <QObject>
#include <QString>

class BindCertTableModel;

// Fills the list of local users with the certificates bound to them.
// This build does not read bindings: every refresh reports that.
class BindCertTableController : public QObject
{
    Q_OBJECT

public:
    explicit BindCertTableController(BindCertTableModel* model, QObject* parent = nullptr);

    Q_INVOKABLE void updateModel();

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
    void error(QString msg);

private:
    BindCertTableModel* m_model;
};
