#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

// One token of the list as the token-choice screen shows it.
struct TokenTableRow {
    QString label;
    QString model;
    QString application;
    QString serialNumber;
    QString modelNumber;
    QString freeMemory;
    // The token's index in GlobalVals' token records.
    int key = 0;
};

// The tokens present, one row each. Every column of a row carries the whole
// row: QML reads it through the role names. The key role is readable and
// writable through data/setData but not published, so only C++ uses it.
class TokenTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        ApplicationRole,
        ModelRole,
        SerialNumberRole,
        ModelNumberRole,
        FreeMemoryRole,
        KeyRole
    };

    explicit TokenTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    void clear();
    // Appends an empty row; the caller fills it through setData.
    void addToken();

private:
    bool isRow(const QModelIndex& index) const;
    static QString* textField(TokenTableRow& row, int role);

    QVector<TokenTableRow> m_rows;
};
