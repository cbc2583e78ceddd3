/*
 * Builds the wizard's models and controllers, wires them together and makes them reachable from
 * QML. The constructor creates the objects in dependency order and connects the signals that keep
 * the certificate choice and the token names up to date; publish then puts them into a QML
 * context. The order for a caller is to construct, register the removal action types, publish and
 * only then load the main file, because QML looks up both the types and the names while loading.
 * The engine and the context only borrow the objects held here, so these must live as long as QML
 * uses them.
 */
#include "gui_objects.h"

#include "bind_cert_table_controller.h"
#include "bind_cert_table_model.h"
#include "cert_controller.h"
#include "cert_table_controller.h"
#include "cert_table_model.h"
#include "checked_list_model.h"
#include "choose_cert_table_controller.h"
#include "choose_cert_table_model.h"
#include "configuration_controller.h"
#include "eject_token_actions.h"
#include "kdc_host_names_model.h"
#include "net_pki_controller.h"
#include "no_token_table_controller.h"
#include "no_token_table_model.h"
#include "policy_model.h"
#include "policy_no_token_model.h"
#include "profile_controller.h"
#include "profile_table_controller.h"
#include "profile_table_model.h"
#include "proxy_cert_table_model.h"
#include "qzdrovakdaemon_config.h"
#include "system_controller.h"
#include "token_controller.h"
#include "token_table_controller.h"
#include "token_table_model.h"
#include "translator.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QVariant>

// The import path takes the ":/" form of a resource file path, while the main file takes the
// "qrc:" form of a URL; both point into the resources built into the program.
const char* const kQmlImportPath = ":/qml/imports";
const char* const kMainQmlUrl = "qrc:/qml/main.qml";

// Members are initialised in the order the header declares them, whatever the order of this list.
// An object handed on as a raw pointer must therefore be declared before its user, as the three
// CheckedListModels are before NetPkiController; reverse destruction then also removes the user
// first. The two settings objects go to ConfigurationController by address, not as copies.
// Translator is given the engine and kept as a plain pointer, so it must not be deleted here.
GuiObjects::GuiObjects(QQmlEngine& engine, QzdrovakConfig& config, QzdrovakDaemonConfig& daemonConfig)
    : m_translator(new Translator(&engine)),
      m_tokenTableModel(std::make_unique<TokenTableModel>()),
      m_tokenTableController(std::make_unique<TokenTableController>(m_tokenTableModel.get())),
      m_profileController(std::make_unique<ProfileController>()),
      m_profileTableModel(std::make_unique<ProfileTableModel>()),
      m_profileTableController(
          std::make_unique<ProfileTableController>(m_profileTableModel.get(), m_profileController.get())),
      m_policyModel(std::make_unique<PolicyModel>()),
      m_certTableModel(std::make_unique<CertTableModel>()),
      m_proxyCertTableModel(std::make_unique<ProxyCertTableModel>()),
      m_certTableController(std::make_unique<CertTableController>(m_certTableModel.get())),
      m_certController(std::make_unique<CertController>()),
      m_bindCertTableModel(std::make_unique<BindCertTableModel>()),
      m_bindCertTableController(std::make_unique<BindCertTableController>(m_bindCertTableModel.get())),
      m_configurationController(std::make_unique<ConfigurationController>(&config, &daemonConfig, nullptr)),
      m_tokenController(std::make_unique<TokenController>()),
      m_issCertsListModel(std::make_unique<CheckedListModel>()),
      m_userCertsListModel(std::make_unique<CheckedListModel>()),
      m_filesListModel(std::make_unique<CheckedListModel>()),
      m_netPkiController(std::make_unique<NetPkiController>(m_issCertsListModel.get(), m_userCertsListModel.get(),
                                                            m_filesListModel.get(), nullptr)),
      m_kdcHostNamesModel(std::make_unique<KdcHostNamesModel>(QStringList())),
      m_systemController(std::make_unique<SystemController>()),
      m_chooseCertTableModel(std::make_unique<ChooseCertTableModel>()),
      m_chooseCertTableController(std::make_unique<ChooseCertTableController>(m_chooseCertTableModel.get())),
      m_noTokenTableModel(std::make_unique<NoTokenTableModel>()),
      m_noTokenTableController(std::make_unique<NoTokenTableController>(m_noTokenTableModel.get())),
      m_policyNoTokenModel(std::make_unique<PolicyNoTokenModel>())
{
    // The proxy presents the rows of m_certTableModel without owning it. It is declared after its
    // source, so it is destroyed before it.
    m_proxyCertTableModel->setSourceModel(m_certTableModel.get());
    // The binding window turns a row of the certificate list into an id
    // through the choice model: both follow every read of the token.
    QObject::connect(m_certTableController.get(), &CertTableController::finishUpdateProcess,
                     m_chooseCertTableController.get(), &ChooseCertTableController::updateModel);
    // Rows keep the texts of the language they were read in; a switch puts
    // the listed tokens' model names in the new one at once.
    QObject::connect(m_translator, &Translator::languageChanged, m_tokenTableController.get(),
                     &TokenTableController::retranslate);
}

// Defined here because deleting through unique_ptr needs the complete types, which the header only
// declares by name.
GuiObjects::~GuiObjects() = default;

// The names are plain strings that QML resolves at run time: renaming one here compiles, but
// leaves the QML that uses it with an undefined reference. The context does not take ownership, so
// a property must not be read after this object is gone.
void GuiObjects::publish(QQmlContext& context)
{
    // The one property that is a plain value and not an object; it is true on every run.
    context.setContextProperty(QStringLiteral("OTP_SUPPORT"), QVariant(true));
    context.setContextProperty(QStringLiteral("NoTokenTableModel"), m_noTokenTableModel.get());
    context.setContextProperty(QStringLiteral("NoTokenTableController"), m_noTokenTableController.get());
    context.setContextProperty(QStringLiteral("PolicyNoTokenModel"), m_policyNoTokenModel.get());
    context.setContextProperty(QStringLiteral("Translator"), m_translator);
    context.setContextProperty(QStringLiteral("TokenTableModel"), m_tokenTableModel.get());
    context.setContextProperty(QStringLiteral("TokenTableController"), m_tokenTableController.get());
    context.setContextProperty(QStringLiteral("ProfileController"), m_profileController.get());
    context.setContextProperty(QStringLiteral("ProfileTableModel"), m_profileTableModel.get());
    context.setContextProperty(QStringLiteral("ProfileTableController"), m_profileTableController.get());
    context.setContextProperty(QStringLiteral("PolicyModel"), m_policyModel.get());
    context.setContextProperty(QStringLiteral("CertTableModel"), m_certTableModel.get());
    context.setContextProperty(QStringLiteral("ProxyCertTableModel"), m_proxyCertTableModel.get());
    context.setContextProperty(QStringLiteral("CertTableController"), m_certTableController.get());
    context.setContextProperty(QStringLiteral("CertController"), m_certController.get());
    context.setContextProperty(QStringLiteral("BindCertTableModel"), m_bindCertTableModel.get());
    context.setContextProperty(QStringLiteral("BindCertTableController"), m_bindCertTableController.get());
    context.setContextProperty(QStringLiteral("ChooseCertTableModel"), m_chooseCertTableModel.get());
    context.setContextProperty(QStringLiteral("ChooseCertTableController"), m_chooseCertTableController.get());
    context.setContextProperty(QStringLiteral("ConfigurationController"), m_configurationController.get());
    context.setContextProperty(QStringLiteral("TokenController"), m_tokenController.get());
    context.setContextProperty(QStringLiteral("IssCertsListModel"), m_issCertsListModel.get());
    context.setContextProperty(QStringLiteral("UserCertsListModel"), m_userCertsListModel.get());
    context.setContextProperty(QStringLiteral("FilesListModel"), m_filesListModel.get());
    context.setContextProperty(QStringLiteral("NetPkiController"), m_netPkiController.get());
    // Called from within publish, so a second publish in the same process would repeat this
    // registration as well.
    registerNetPkiTypes();
    context.setContextProperty(QStringLiteral("KdcHostNamesModel"), m_kdcHostNamesModel.get());
    context.setContextProperty(QStringLiteral("SystemController"), m_systemController.get());
}

// Gives access without giving up ownership: the reference is valid only while this object lives.
// The wizard's exit steps use it to restart the daemon.
ConfigurationController& GuiObjects::configurationController()
{
    return *m_configurationController;
}

void registerEjectActionTypes()
{
    // Unlike the published objects, these are types that QML creates itself after importing the
    // module at version 1.0. publish does not register them, so the caller has to do it before
    // loading QML that imports them.
    qmlRegisterType<EjectTokenActions>("EjectActions", 1, 0, "EjectActions");
    qmlRegisterType<EjectTokenActionsRemote>("EjectActionsRemote", 1, 0, "EjectActionsRemote");
}

void registerNetPkiTypes()
{
    // Registering the enum by name lets its values travel through queued signal connections, where
    // Qt must copy the arguments.
    qRegisterMetaType<NetPki::CertsType>("NetPki::CertsType");
    // QML gets the enum's values under NetPkiCertsType; trying to create an object of that name
    // fails with the text given here.
    qmlRegisterUncreatableMetaObject(NetPki::staticMetaObject, "NetPki.CertsType", 1, 0, "NetPkiCertsType",
                                     QStringLiteral("Not creatable as it is an enum type."));
}
