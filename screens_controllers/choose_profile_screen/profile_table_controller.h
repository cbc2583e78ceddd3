#pragma once

#include "profile_info.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class ProfileController;
class ProfileTableModel;

// Fills the profile list from the selected token, shows each profile's user
// with the logon policy that user has on this computer (read from the
// policy groups; a local user of this host in neither group is put into
// both, as the logon services need), changes a user's policy and
// answers the screens' questions about a row. Lives on the GUI thread: the
// model and GlobalVals' profile records change there only; the token read
// and the group commands run on the global thread pool.
class ProfileTableController : public QObject
{
    Q_OBJECT

public:
    explicit ProfileTableController(ProfileTableModel* model, ProfileController* profileController,
                                    QObject* parent = nullptr);

    Q_INVOKABLE void updateModel();
    Q_INVOKABLE void setCurrentProfile(int row);
    Q_INVOKABLE int getCurrentProfile();
    Q_INVOKABLE QString getCurrentProfileUserName();
    Q_INVOKABLE bool setProfilePolicy(int row, int policy, QString domainAdminLogin, QString domainAdminPwd);
    Q_INVOKABLE bool setProfilePolicy(int row, int policy, QString domainAdminLogin);
    Q_INVOKABLE bool setProfilePolicy(int row, int policy);
    Q_INVOKABLE int getPolicyByRow(int row);
    Q_INVOKABLE QString getHostByRow(int row);
    Q_INVOKABLE QVariantMap getProfileDetails(int row);
    Q_INVOKABLE void setIsSettings(bool value);

    // The policy a set of group names stands for: the PIN group alone, the
    // password group alone, else (both or neither) either factor.
    static int policyFromGroups(const QStringList& groups, const QMap<int, QString>& policyGroups);

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
    void updateError(QString msg);

public slots:
    void translateClicked();

private:
    void fillModel(const QList<ProfileInfo>& profiles);
    int policyOf(const ProfileInfo& profile, const QString& localHost) const;
    static void addToBothLocalGroups(const QString& user);
    bool isTableRow(int row) const;
    QVariant rowValue(int row, int role) const;

    ProfileTableModel* m_model;
    ProfileController* m_profileController;
    bool m_isSettings = false;
};
