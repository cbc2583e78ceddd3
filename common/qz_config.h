#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QJsonValueRef>
#include <QString>

// A JSON settings object and the file it lives in. Content changes only in
// memory until save().
class QzConfig
{
public:
    explicit QzConfig(const QString& path);
    virtual ~QzConfig();
    QzConfig(const QzConfig&) = default;
    QzConfig& operator=(const QzConfig&) = default;

    virtual bool save() = 0;

    // Like QJsonObject's own: the writable form adds an absent key as null.
    QJsonValueRef operator[](const QString& key);
    QJsonValue operator[](const QString& key) const;

    const QJsonObject& jsonObject() const { return object; }
    QString filePath() const { return path; }

protected:
    QJsonObject object;
    QString path;
};
