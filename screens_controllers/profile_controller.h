#pragma once

#include <QObject>
#include <QString>

// Creates, edits and removes logon profiles on the selected token.
// This build provides no profile operations.
class ProfileController : public QObject
{
    Q_OBJECT

public:
    explicit ProfileController(QObject* parent = nullptr);


signals:
    void error(QString msg);
    void warning(QString msg);
};
