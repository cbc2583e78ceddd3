#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;

// The details area of CustomMessageBox: a rule above a read-only text.
class QMessageBoxDetailsText : public QWidget
{
    Q_OBJECT

public:
    explicit QMessageBoxDetailsText(QWidget* parent = nullptr);
    void setText(const QString& text);

private:
    QTextEdit* textEdit = nullptr;
};

// A message box with an icon, a text, a collapsible details area and, given
// profile arguments, a button that opens the profile password dialog.
class CustomMessageBox : public QDialog
{
    Q_OBJECT

public:
    // profileArgs is owned by the caller and must outlive the box: either
    // empty or user name, PIN, domain, slot id in hexadecimal, create flag
    // ("1" creates, "0" edits). A list of any other length gets no profile
    // button.
    CustomMessageBox(const QString& title, QStyle::StandardPixmap icon, QStringList* profileArgs,
                     QWidget* parent = nullptr);

    void setText(const QString& text);
    void setButtonText(const QString& text);
    void setDetailedText(const QString& text);
    void setDetailsButtonTexts(const QString& showText, const QString& hideText);

public slots:
    void textChange();
    void editProfile();

private:
    static constexpr int ProfileArgumentCount = 5;

    bool hasProfileArguments() const;
    QLabel* makeIconLabel(QStyle::StandardPixmap icon);

    QLabel* textLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* detailsButton = nullptr;
    QPushButton* profileButton = nullptr;
    QMessageBoxDetailsText* details = nullptr;
    QString hideText;
    QString showText;
    bool detailsShown = false;
    QStringList* profileArgs = nullptr;
};
