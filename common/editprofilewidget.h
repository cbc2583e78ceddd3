#pragma once

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include <memory>

class QLineEdit;
class QMouseEvent;
class QPushButton;
class Token;

// A clickable label; serves as the eye icon that shows or hides a typed
// password. Owned by the layout that receives it.
class CustomQLabel : public QLabel
{
    Q_OBJECT

public:
    CustomQLabel();

signals:
    void clicked();

public slots:
    // Shows the crossed-out eye and the open eye in turn.
    void updatePixmap();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap pixmapOff;
    QPixmap pixmapOn;
    bool nextOff = true;
};

// Asks for the account password kept in a logon profile on the token and
// either creates the profile or rewrites its password. Run modally; read
// done and password() afterwards.
class EditProfileWidget : public QDialog
{
    Q_OBJECT

public:
    EditProfileWidget(const QString& userName, const QString& pin, const QString& domain, const QString& slotIdHex,
                      bool createMode, const QString& title, QWidget* parent = nullptr);

    QString password() const;

    // True once the profile was created or its password written.
    bool done = false;

public slots:
    void editProfile();
    void createProfile();

private:
    void buildLayout();
    void toggleEchoMode();
    // Opens a user session on the token of slotIdHex; throws DVException.
    std::unique_ptr<Token> openToken() const;
    // A token failure ends the application's event loop with a failure
    // status after the user has seen it.
    void reportTokenFailure(const QString& message);

    QString slotIdHex;
    QString domain;
    QString pin;
    QString userName;
    QString title;
    bool createMode = false;
    QLineEdit* passwordEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
