/*
 * Publishes the program's own objects to QML engines and collects what QML complains about. The
 * message handler is installed on construction, before the application exists; prepareApplication
 * then creates the settings objects, which attach dereferences, so that order is required.
 * Messages arrive through the handler and through each engine's warnings signal, and both feed one
 * static list.
 */
#include "qml_test_environment.h"

#include "commondata.h"
#include "gui_objects.h"
#include "qzdrovak_config.h"
#include "qzdrovakdaemon_config.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>

#include <cstdio>

namespace {

QtMessageHandler g_previousHandler = nullptr;

bool isQmlCategory(const char* category)
{
    // The category may be null, which is treated as an empty name and so does not match.
    const QLatin1String name(category ? category : "");
    return name == QLatin1String("qml") || name == QLatin1String("js");
}

void recordQmlMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && isQmlCategory(context.category))
        QmlTestEnvironment::recordedMessages().append(message);
    // Every message, recorded or not, is passed on, so the usual output is kept.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

QmlTestEnvironment::QmlTestEnvironment()
{
    g_previousHandler = qInstallMessageHandler(recordQmlMessages);
}

QmlTestEnvironment::~QmlTestEnvironment()
{
    qInstallMessageHandler(g_previousHandler);
}

QStringList& QmlTestEnvironment::recordedMessages()
{
    static QStringList messages;
    return messages;
}

void QmlTestEnvironment::prepareApplication()
{
    installTranslator();
    registerEjectActionTypes();
    m_config = std::make_unique<QzdrovakConfig>(m_dir.filePath(QStringLiteral("qzdrovak.conf")));
    m_daemonConfig = std::make_unique<QzdrovakDaemonConfig>(m_dir.filePath(QStringLiteral("qzdrovakd.conf")));
}

void QmlTestEnvironment::attach(QQmlEngine& engine)
{
    // Each engine gets its own set, and the vector keeps it alive as long as the environment,
    // because the engine's context refers to it.
    m_objects.push_back(std::make_unique<GuiObjects>(engine, *m_config, *m_daemonConfig));
    m_objects.back()->publish(*engine.rootContext());
    engine.addImportPath(QLatin1String(kQmlImportPath));
    QObject::connect(&engine, &QQmlEngine::warnings, this, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            recordedMessages().append(error.toString());
    });
}

QString QmlTestEnvironment::daemonConfigPath() const
{
    return m_dir.filePath(QStringLiteral("qzdrovakd.conf"));
}

QStringList QmlTestEnvironment::warnings() const
{
    return recordedMessages();
}
