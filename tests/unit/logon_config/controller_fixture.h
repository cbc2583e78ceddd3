#pragma once

#include "emulated_token.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// PIN of the stand-in tokens the controller tests make.
inline const QString kTokenPin = QStringLiteral("24681357");

// The error and warning texts a controller emitted.
struct SignalLog {
    QStringList errors;
    QStringList warnings;

    template <typename Controller>
    void watch(Controller& controller)
    {
        QObject::connect(&controller, &Controller::error, [this](const QString& m) { errors << m; });
    }
    template <typename Controller>
    void watchWarnings(Controller& controller)
    {
        QObject::connect(&controller, &Controller::warning, [this](const QString& m) { warnings << m; });
    }
    bool quiet() const { return errors.isEmpty() && warnings.isEmpty(); }
};

// A fresh stand-in token store with one token of the model (and, when asked,
// further tokens of it with their own PINs), the library initialised on it
// and the first token selected in the session state, local logon chosen and
// no profile selected.
class ControllerTest : public ::testing::Test
{
protected:
    explicit ControllerTest(const QString& model = QStringLiteral("Orvane Lumen"), const QStringList& morePins = {})
        : m_model(model), m_morePins(morePins)
    {
    }
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<EmulatedTokenStore> m_store;
    CK_SLOT_ID m_slot = 0;
    // The slots of the further tokens, in the order of their PINs.
    QList<CK_SLOT_ID> m_moreSlots;

private:
    QString m_model;
    QStringList m_morePins;
};

// A new account with a home and a password; each name once per run.
void addUser(const QString& name, const QString& password);
// A shell line run as the user, with the user's ids and home only; false
// (and a failure) when it does not succeed.
bool asUser(const QString& user, const QString& line);
// The user's own FIFO at their bound file's name and a link there to a
// root-only copy of the PEM certificate, as users may plant them for root.
void plantFifoAndLink(const QString& fifoUser, const QString& linkUser, const QByteArray& rootOnlyPem);
// Runs the call; true when it ended without waiting on the FIFO. A call held
// by the FIFO is freed after a generous limit by giving the FIFO writers
// that close at once, so a fault fails the test instead of hanging it.
bool endsWithoutWaitingOn(const QString& fifo, const std::function<void()>& call);
// The account's supplementary and primary groups, by name.
QStringList groupsOf(const QString& user);
// A logon through the PAM service with pamtester, the answer on its standard
// input for every prompt; true when pamtester reports success.
bool pamLogon(const QString& service, const QString& user, const QString& answer);
// Every file of /etc/pam.d: link targets of links, bytes of the rest.
QMap<QString, QByteArray> pamDirectory();
// The same names, and the same bytes under each, with readable failures.
void expectSameFiles(const QMap<QString, QByteArray>& actual, const QMap<QString, QByteArray>& expected);
// The product's service file installed as the product's package installs
// it, with the module's build path in place of its name.
void installServiceFile(const QString& name, const QString& moduleName, const QString& modulePath);
// A PAM service for pamtester that runs the distribution's auth stack.
void installLogonService(const QString& name);
// A PAM service for pamtester that checks the account's own password only,
// whatever two-factor logon is in force.
void installAccountPasswordService(const QString& name);
// The product's service files with the modules' build paths, the pamtester
// service, and no two-factor logon left in force by an earlier test.
void prepareLogonStack(const QString& logonService);
