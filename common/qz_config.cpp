/*
 * Gives subclasses keyed access to the settings object that they load and save.
 */
#include "qz_config.h"

QzConfig::QzConfig(const QString& path)
    : path(path)
{
}

QzConfig::~QzConfig() = default;

QJsonValueRef QzConfig::operator[](const QString& key)
{
    return object[key];
}

QJsonValue QzConfig::operator[](const QString& key) const
{
    return object.value(key);
}
