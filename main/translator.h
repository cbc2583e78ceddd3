#pragma once

#include <QObject>
#include <QString>

// The wizard's side of the translation: switches the language while the
// wizard runs and carries the licence agreement for the current language.
// QML appends `emptyString` to every translated text, so that the switch's
// sendEmpty notification re-evaluates every such binding. A failed switch
// is reported through `error` and the log, never thrown into the event loop.
class Translator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString emptyString READ emptyString NOTIFY sendEmpty)
    Q_PROPERTY(bool isRu READ isRu NOTIFY languageChanged)
    Q_PROPERTY(QString licenseText READ licenseText NOTIFY sendLicenseText)

public:
    explicit Translator(QObject* parent = nullptr);

    QString emptyString() const;
    bool isRu() const;
    QString licenseText() const;

signals:
    void changeLanguage();
    void languageChanged();
    void sendEmpty();
    void sendLicenseText();
    void error(const QString& message);

public slots:
    void onChangeLanguage();

private:
    void switchLanguageNow();
    void loadLicenseText();
    void reportError(const QString& message);

    bool m_isRu;
    QString m_licenseText;
};
