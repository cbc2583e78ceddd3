#include "net_pki_controller.h"

#include "qml_call_guard.h"

NetPkiController::NetPkiController(CheckedListModel* issuerCerts, CheckedListModel* userCerts, CheckedListModel* files,
                                   QObject* parent)
    : QObject(parent), m_issuerCerts(issuerCerts), m_userCerts(userCerts), m_files(files)
{
}

void NetPkiController::fillCertsModelFromTokens(NetPki::CertsType type)
{
    Q_UNUSED(type)
    emit error(notAvailableText("NetPkiController::fillCertsModelFromTokens"));
}
