// One edit of a local profile with the account's password set, as the
// profile window does it: the account leaves its policy groups, passwd runs,
// the account joins the groups of the new policy. The token is a fresh
// stand-in each run; the account and its groups are the sandbox's and carry
// over between runs. Built to be interrupted: it holds a termination guard as
// the configurator does, takes the external-command time-out from the
// daemon settings file as the configurator does (when the file is there),
// and touches $DV_UPDATE_READY just before the edit begins.
//
// Usage: dv_account_update_driver USER CURRENT_POLICY GENERATED(0|1)
//        with the new password in $DV_NEW_PASSWORD
#include "emulated_token.h"
#include "global_vals.h"
#include "profile_controller.h"
#include "qzdrovakdaemon_config.h"
#include "sandbox_guard.h"
#include "termination_guard.h"
#include "token.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString kPin = QStringLiteral("24681357");
const QString kDaemonConfigPath = QStringLiteral("/usr/local/etc/qzdrovak/qzdrovakd.conf");

void touch(const QByteArray& path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        std::fprintf(stderr, "cannot write %s\n", path.constData());
}

} // namespace

int main(int argc, char** argv)
{
    requireSandbox();
    QCoreApplication app(argc, argv);
    const TerminationGuard terminationGuard;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s USER CURRENT_POLICY GENERATED\n", argv[0]);
        return 2;
    }
    const QString user = QString::fromLocal8Bit(argv[1]);
    const int policy = QByteArray(argv[2]).toInt();
    const bool generated = QByteArray(argv[3]) == "1";
    const QString password = qEnvironmentVariable("DV_NEW_PASSWORD");

    EmulatedTokenStore store;
    const CK_SLOT_ID slot = store.addToken(QStringLiteral("Orvane Lumen"), kPin);
    if (!store.isReady() || !store.initialise())
        return 2;
    GlobalVals* vals = GlobalVals::instance();
    if (QFileInfo::exists(kDaemonConfigPath)) {
        QzdrovakDaemonConfig daemonConfig(kDaemonConfigPath);
        vals->setProcessTimeoutMsecs(daemonConfig.maxProcWaitForFinishedMsecs());
    }
    const TokenMap tokens = Token::listTokens();
    vals->setTokens(tokens);
    vals->setCurrentTokenIndex(tokens.firstKey());
    vals->setIsNetwork(false);

    ProfileController controller;
    QObject::connect(&controller, &ProfileController::error,
                     [](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });
    ProfileInfo profile;
    profile.id = 1;
    profile.userName = user;
    profile.host = controller.getLocalHostNameWithoutDomain();
    profile.policy = policy;
    {
        Token token(kPin, slot);
        if (token.createProfile(user, profile.host, QStringLiteral("Before-Update-71"), generated) == 0)
            return 2;
    }
    vals->setProfiles({ { profile.id, profile } });
    vals->setCurrentProfileIndex(profile.id);

    touch(qgetenv("DV_UPDATE_READY"));
    const bool done = controller.editProfile(kPin, user, password, QString(), true, generated);
    std::printf("update %s\n", done ? "done" : "failed");
    return done ? 0 : 1;
}
