#pragma once

#include <QObject>
#include <QString>

// Creates and removes certificates on the selected token.
// This build provides no certificate operations.
class CertController : public QObject
{
    Q_OBJECT

public:
    explicit CertController(QObject* parent = nullptr);


signals:
    void error(QString msg);
    void warning(QString msg);
};
