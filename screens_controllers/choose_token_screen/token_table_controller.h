#pragma once

#include <QObject>
#include <QString>

class TokenTableModel;

// Reads the tokens present into the token list and keeps the selection.
// This build does not read tokens: every call reports that.
class TokenTableController : public QObject
{
    Q_OBJECT

public:
    explicit TokenTableController(TokenTableModel* model, QObject* parent = nullptr);

    Q_INVOKABLE int updateTokenList();
    Q_INVOKABLE void setCurrentIndex(int index);

signals:
    void error(QString msg);

private:
    TokenTableModel* m_model;
};
