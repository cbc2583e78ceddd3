#pragma once

#include <QObject>
#include <QString>

class CertTableModel;

// Fills the certificate list of the selected token.
// This build does not read certificates: every refresh reports that.
class CertTableController : public QObject
{
    Q_OBJECT

public:
    explicit CertTableController(CertTableModel* model, QObject* parent = nullptr);

    Q_INVOKABLE void updateModel();
    Q_INVOKABLE void setIsSettings(bool value);

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
    void error(QString msg);

private:
    CertTableModel* m_model;
    bool m_isSettings = false;
};
