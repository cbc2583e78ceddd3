// Qt Quick Test runner for the wizard's QML: each tst_*.qml file runs on an
// engine that carries the program's own context properties. Any QML warning
// fails the run, even when every test function passed.

#include "qml_test_environment.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <cstdio>

class Setup : public QObject
{
    Q_OBJECT

public:
    explicit Setup(QmlTestEnvironment& environment) : m_environment(environment) {}

public slots:
    void applicationAvailable() { m_environment.prepareApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) { m_environment.attach(*engine); }

private:
    QmlTestEnvironment& m_environment;
};

int main(int argc, char** argv)
{
    QmlTestEnvironment environment;
    Setup setup(environment);
    const int status = quick_test_main_with_setup(argc, argv, "dv_qml_tests", DV_QML_TEST_DIR, &setup);
    const QStringList warnings = environment.warnings();
    for (const QString& warning : warnings)
        std::fprintf(stderr, "FAIL! QML warning: %s\n", warning.toLocal8Bit().constData());
    if (status != 0)
        return status;
    return warnings.isEmpty() ? 0 : 1;
}

#include "qml_test_main.moc"
