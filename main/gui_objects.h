#pragma once

#include <memory>

class QQmlContext;
class QQmlEngine;
class QzdrovakConfig;
class QzdrovakDaemonConfig;

class BindCertTableController;
class BindCertTableModel;
class CertController;
class CertTableController;
class CertTableModel;
class CheckedListModel;
class ChooseCertTableController;
class ChooseCertTableModel;
class ConfigurationController;
class KdcHostNamesModel;
class NetPkiController;
class NoTokenTableController;
class NoTokenTableModel;
class PolicyModel;
class PolicyNoTokenModel;
class ProfileController;
class ProfileTableController;
class ProfileTableModel;
class ProxyCertTableModel;
class SystemController;
class TokenController;
class TokenTableController;
class TokenTableModel;
class Translator;

// Every controller and model the wizard uses, created in the order below and,
// because members are destroyed in reverse declaration order, destroyed in
// the reverse order. The Translator is owned by the engine. Tests build the
// same set against their own settings objects, so the QML they load sees
// exactly what the program publishes.
class GuiObjects
{
public:
    GuiObjects(QQmlEngine& engine, QzdrovakConfig& config, QzdrovakDaemonConfig& daemonConfig);
    ~GuiObjects();

    GuiObjects(const GuiObjects&) = delete;
    GuiObjects& operator=(const GuiObjects&) = delete;

    // Publishes every object under its class name, in the program's order.
    void publish(QQmlContext& context);

    ConfigurationController& configurationController();

private:
    Translator* m_translator;
    std::unique_ptr<TokenTableModel> m_tokenTableModel;
    std::unique_ptr<TokenTableController> m_tokenTableController;
    std::unique_ptr<ProfileController> m_profileController;
    std::unique_ptr<ProfileTableModel> m_profileTableModel;
    std::unique_ptr<ProfileTableController> m_profileTableController;
    std::unique_ptr<PolicyModel> m_policyModel;
    std::unique_ptr<CertTableModel> m_certTableModel;
    std::unique_ptr<ProxyCertTableModel> m_proxyCertTableModel;
    std::unique_ptr<CertTableController> m_certTableController;
    std::unique_ptr<CertController> m_certController;
    std::unique_ptr<BindCertTableModel> m_bindCertTableModel;
    std::unique_ptr<BindCertTableController> m_bindCertTableController;
    std::unique_ptr<ConfigurationController> m_configurationController;
    std::unique_ptr<TokenController> m_tokenController;
    std::unique_ptr<CheckedListModel> m_issCertsListModel;
    std::unique_ptr<CheckedListModel> m_userCertsListModel;
    std::unique_ptr<CheckedListModel> m_filesListModel;
    std::unique_ptr<NetPkiController> m_netPkiController;
    std::unique_ptr<KdcHostNamesModel> m_kdcHostNamesModel;
    std::unique_ptr<SystemController> m_systemController;
    std::unique_ptr<ChooseCertTableModel> m_chooseCertTableModel;
    std::unique_ptr<ChooseCertTableController> m_chooseCertTableController;
    std::unique_ptr<NoTokenTableModel> m_noTokenTableModel;
    std::unique_ptr<NoTokenTableController> m_noTokenTableController;
    std::unique_ptr<PolicyNoTokenModel> m_policyNoTokenModel;
};

// The QML types of the token-removal actions; once per process.
void registerEjectActionTypes();

// The type registrations of the network PKI certificate kinds; once per process.
void registerNetPkiTypes();

// Import path of the wizard's QML modules and the wizard's main file.
extern const char* const kQmlImportPath;
extern const char* const kMainQmlUrl;
