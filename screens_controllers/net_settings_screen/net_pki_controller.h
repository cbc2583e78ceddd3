#pragma once

#include <QObject>
#include <QString>

class CheckedListModel;

// Where a list of certificates for the network PKI set-up comes from.
namespace NetPki {
Q_NAMESPACE
enum CertsType { IssCerts = 0, UserCerts = 1 };
Q_ENUM_NS(CertsType)
} // namespace NetPki

Q_DECLARE_METATYPE(NetPki::CertsType)

// Collects the root and user certificates of the network PKI set-up from the
// tokens, from files and from a FreeIPA server.
// This build provides none of that.
class NetPkiController : public QObject
{
    Q_OBJECT

public:
    NetPkiController(CheckedListModel* issuerCerts, CheckedListModel* userCerts, CheckedListModel* files,
                     QObject* parent = nullptr);

    Q_INVOKABLE void fillCertsModelFromTokens(NetPki::CertsType type);

signals:
    void error(QString msg);

private:
    CheckedListModel* m_issuerCerts;
    CheckedListModel* m_userCerts;
    CheckedListModel* m_files;
};
