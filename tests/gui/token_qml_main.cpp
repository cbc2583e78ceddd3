// Quick Test runner for the token screens and windows: the program's own
// objects on an initialised stand-in token library with a store of its own,
// and "Emulator", which runs the store's control tool so that a test can
// plug and pull tokens from another process. Any QML warning fails the run.

#include "qml_test_environment.h"
#include "qz_pkcs11_ext.h"

#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <cstdio>
#include <cstdlib>

class Emulator : public QObject
{
    Q_OBJECT

public:
    explicit Emulator(const QString& store) : m_store(store) {}

    // Runs the control tool on the store; its output, or "error: ..." when it
    // failed, which a test then sees in its comparisons.
    Q_INVOKABLE QString ctl(const QStringList& args) const
    {
        QProcess process;
        process.start(QStringLiteral(QZEMU_CTL), QStringList{QStringLiteral("--store"), m_store} + args);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QStringLiteral("error: ") + QString::fromUtf8(process.readAllStandardError());
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // A reader with a token of the model and label; the reader's slot id.
    Q_INVOKABLE QString addToken(const QString& model, const QString& label) const
    {
        const QString slot = ctl({QStringLiteral("add-reader")});
        ctl({QStringLiteral("add-token"), QStringLiteral("--slot-id"), slot, QStringLiteral("--model"), model,
             QStringLiteral("--label"), label});
        return slot;
    }

private:
    QString m_store;
};

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup(QmlTestEnvironment& environment, Emulator& emulator) : m_environment(environment), m_emulator(emulator) {}

public slots:
    void applicationAvailable() { m_environment.prepareApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        m_environment.attach(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("Emulator"), &m_emulator);
    }

private:
    QmlTestEnvironment& m_environment;
    Emulator& m_emulator;
};

int main(int argc, char** argv)
{
    QTemporaryDir store;
    if (!store.isValid())
        return 1;
    ::setenv("QZPKCS11_EMULATOR_STORE", store.path().toLocal8Bit().constData(), 1);
    Emulator emulator(store.path());
    if (emulator.ctl({QStringLiteral("init")}).startsWith(QLatin1String("error")))
        return 1;
    CK_C_INITIALIZE_ARGS args = {};
    args.flags = CKF_OS_LOCKING_OK;
    if (C_Initialize(&args) != CKR_OK)
        return 1;

    int status = 0;
    QStringList warnings;
    {
        QmlTestEnvironment environment;
        Setup setup(environment, emulator);
        status = quick_test_main_with_setup(argc, argv, "dv_token_qml_tests", DV_QML_TEST_DIR, &setup);
        warnings = environment.warnings();
    }
    C_Finalize(nullptr);
    for (const QString& warning : warnings)
        std::fprintf(stderr, "FAIL! QML warning: %s\n", warning.toLocal8Bit().constData());
    if (status != 0)
        return status;
    return warnings.isEmpty() ? 0 : 1;
}

#include "token_qml_main.moc"
