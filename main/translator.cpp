/*
 * Switches the wizard's language at run time and keeps the licence text that goes with it. The
 * changeLanguage signal runs through a guard into switchLanguageNow, which reloads the licence
 * before it notifies QML.
 */
#include "translator.h"

#include "commondata.h"
#include "logger.h"
#include "qml_call_guard.h"

#include <QFile>

Translator::Translator(QObject* parent) : QObject(parent), m_isRu(systemLocaleName() == QLatin1String("ru_RU"))
{
    loadLicenseText();
    connect(this, &Translator::changeLanguage, this, &Translator::onChangeLanguage);
}

QString Translator::emptyString() const
{
    return QString(QLatin1String(""));
}

bool Translator::isRu() const
{
    return m_isRu;
}

QString Translator::licenseText() const
{
    return m_licenseText;
}

void Translator::onChangeLanguage()
{
    // QML asks for the switch through a signal: whatever the switch or a
    // listener of its notifications throws must stop here.
    guardedCall(tr("Не удалось переключить язык: "), [this](const QString& m) { reportError(m); },
                [this] { switchLanguageNow(); });
}

void Translator::switchLanguageNow()
{
    // The flag flips only after switchLanguage returns, so if that throws, m_isRu and the licence
    // still match the old language.
    switchLanguage();
    m_isRu = !m_isRu;
    loadLicenseText();
    emit languageChanged();
    emit sendEmpty();
}

void Translator::loadLicenseText()
{
    QFile file(m_isRu ? QStringLiteral(":/License.html") : QStringLiteral(":/LicenseEn.html"));
    // When the resource cannot be opened, the previous text stays and sendLicenseText is not
    // emitted.
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_licenseText = QString::fromUtf8(file.readAll());
    emit sendLicenseText();
}

void Translator::reportError(const QString& message)
{
    log(LogError, message);
    emit error(message);
}
