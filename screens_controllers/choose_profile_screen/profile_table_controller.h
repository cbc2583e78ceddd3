#pragma once

#include <QObject>
#include <QString>

class ProfileController;
class ProfileTableModel;

// Fills the profile list of the selected token and changes profile policies.
// This build does not read profiles: every refresh reports that.
class ProfileTableController : public QObject
{
    Q_OBJECT

public:
    explicit ProfileTableController(ProfileTableModel* model, ProfileController* profileController, QObject* parent = nullptr);

    Q_INVOKABLE void updateModel();
    Q_INVOKABLE void setIsSettings(bool value);

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
    void updateError(QString msg);

private:
    ProfileTableModel* m_model;
    ProfileController* m_profileController;
    bool m_isSettings = false;
};
