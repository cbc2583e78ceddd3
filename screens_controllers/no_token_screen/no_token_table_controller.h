#pragma once

#include <QObject>
#include <QString>

class NoTokenTableModel;

// Logon policies and certificate bindings of local users without a token.
// This build does not read them: every call reports that.
class NoTokenTableController : public QObject
{
    Q_OBJECT

public:
    explicit NoTokenTableController(NoTokenTableModel* model, QObject* parent = nullptr);

    Q_INVOKABLE void updateModel();

signals:
    void error(QString msg);

private:
    NoTokenTableModel* m_model;
};
