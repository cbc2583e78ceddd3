#pragma once

#include <QObject>
#include <QString>

class ChooseCertTableModel;

// Fills the certificate choice of the binding window and binds certificates.
// This build does neither: every call reports that.
class ChooseCertTableController : public QObject
{
    Q_OBJECT

public:
    explicit ChooseCertTableController(ChooseCertTableModel* model, QObject* parent = nullptr);

    Q_INVOKABLE void updateModel();

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
    void error(QString msg);

private:
    ChooseCertTableModel* m_model;
};
