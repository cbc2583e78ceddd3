#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>

// One certificate read from a token or a file.
struct CertificateInfo {
    QString id;
    QString label;
    QDateTime notBefore;
    QDateTime notAfter;
    QString extraText1;
    QString extraText2;
    QString domain;
    QString serial;
    QString version;
    QString altName;
    QByteArray raw;
    bool isCA = false;
    QByteArray sha1;
    QMap<QString, QString> subject;
    QMap<QString, QString> issuer;
};

Q_DECLARE_METATYPE(CertificateInfo)
