// With the real PAM library (pamtester): once local no-PKI logon is enabled,
// the distribution's Debian-family stack loads the product's no-PKI service
// and its module and applies the policy groups; leaving two-factor logon
// gives back the plain password logon. No token is present, so the module
// answers that it does not apply.
//
//   test_pamcfg_libpam <pam_qz_nopki.so> <qz-tf-auth_nopki service file> <library>...
// The libraries are the build's own that the module needs: the build's
// modules find them beside themselves, so they go into the module directory
// with it.

#include "file_bytes.h"
#include "pamcfg.h"
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/mount.h>

#include <cstdio>

namespace {

QString g_module;
QString g_serviceFile;
QStringList g_libraries;

const QString kService = QStringLiteral("dv-pamcfg-check");
const QString kModuleDir = QStringLiteral(DV_PAM_MODULE_DIR);
const QString kPrivateModuleDir = QStringLiteral("/tmp/dv-pamcfg-modules");
const QString kPassword = QStringLiteral("Pw-for-check-1");

// Exit code of the program, -1 when it did not run to its end.
int runProgram(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return -1;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

int authenticate(const QString& user, const QString& password)
{
    return runProgram(QStringLiteral("pamtester"), {kService, user, QStringLiteral("authenticate")},
                      password.toUtf8() + '\n');
}

class LibPamCheck : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The module goes into a private copy of the module directory, so the
        // machine's own directory is never written.
        ASSERT_TRUE(QDir().mkpath(kPrivateModuleDir));
        ASSERT_EQ(runProgram(QStringLiteral("cp"), {"-a", kModuleDir + "/.", kPrivateModuleDir + '/'}), 0);
        ASSERT_EQ(runProgram(QStringLiteral("cp"), {g_module, kPrivateModuleDir + "/pam_qz_nopki.so"}), 0);
        for (const QString& library : g_libraries)
            ASSERT_EQ(runProgram(QStringLiteral("cp"), {library, kPrivateModuleDir + '/'}), 0);
        ASSERT_EQ(::mount(QFile::encodeName(kPrivateModuleDir).constData(), QFile::encodeName(kModuleDir).constData(),
                          nullptr, MS_BIND, nullptr),
                  0);
        ASSERT_EQ(runProgram(QStringLiteral("cp"), {g_serviceFile, "/etc/pam.d/qz-tf-auth_nopki"}), 0);
        ASSERT_TRUE(writeBytes("/etc/pam.d/" + kService, "auth include common-auth\naccount required pam_permit.so\n"));

        // The sandbox holds the policy groups as the install step makes them;
        // -f keeps them.
        for (const char* group : {"qz_local_pin", "qz_local_pass"})
            ASSERT_EQ(runProgram(QStringLiteral("groupadd"), {"-f", group}), 0);
        ASSERT_EQ(runProgram(QStringLiteral("useradd"), {"-G", "qz_local_pin", "dv-pin-only"}), 0);
        ASSERT_EQ(runProgram(QStringLiteral("useradd"), {"-G", "qz_local_pin,qz_local_pass", "dv-pin-or-pass"}), 0);
        ASSERT_EQ(runProgram(QStringLiteral("useradd"), {"dv-no-policy"}), 0);
        const QByteArray passwords =
            QStringLiteral("dv-pin-only:%1\ndv-pin-or-pass:%1\ndv-no-policy:%1\n").arg(kPassword).toUtf8();
        ASSERT_EQ(runProgram(QStringLiteral("chpasswd"), {}, passwords), 0);
    }
};

TEST_F(LibPamCheck, EditedStackReachesTheProductService)
{
    ASSERT_EQ(authenticate("dv-pin-only", kPassword), 0) << "the plain stack must accept the password";

    ASSERT_TRUE(enableLocalNoPkiAuth());

    // Without a token the module does not apply: who may use the password
    // still gets in with it (this also proves the module was loaded, since
    // a module that fails to load ends the stack), and only with the right
    // one; a PIN-only user is refused.
    EXPECT_EQ(authenticate("dv-pin-or-pass", kPassword), 0);
    EXPECT_NE(authenticate("dv-pin-or-pass", "wrong"), 0);
    EXPECT_NE(authenticate("dv-pin-only", kPassword), 0);
    EXPECT_EQ(authenticate("dv-no-policy", kPassword), 0);

    disableTwoFactorAuth();
    EXPECT_EQ(authenticate("dv-pin-only", kPassword), 0);
}

} // namespace

int main(int argc, char** argv)
{
    requireSandbox();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <pam_qz_nopki.so> <qz-tf-auth_nopki> <library>...\n", argv[0]);
        return 2;
    }
    g_module = QString::fromLocal8Bit(argv[1]);
    g_serviceFile = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i)
        g_libraries << QString::fromLocal8Bit(argv[i]);
    return RUN_ALL_TESTS();
}
