#pragma once

#include <QObject>
#include <QString>

// Creates certificates with their key pairs on the selected token, removes
// the current one with its keys, describes it field by field, counts the
// token's certificates and tells a CA certificate file. The token work runs
// on the global thread pool while the GUI keeps processing events.
class CertController : public QObject
{
    Q_OBJECT

public:
    explicit CertController(QObject* parent = nullptr);

    Q_INVOKABLE bool createCert(QString pin, QString userName, QString subdivision, QString date, QString addess,
                                QString country, QString key, QString city, QString id, QString organization,
                                QString owner, QString publisher);
    Q_INVOKABLE int getCertsNumber();
    Q_INVOKABLE bool checkRootCertValidityInFile(QString fileName);
    Q_INVOKABLE bool removeCert(QString pin);
    Q_INVOKABLE QString getInfo(QString field);

signals:
    void error(QString msg);
    void warning(QString msg);
};
