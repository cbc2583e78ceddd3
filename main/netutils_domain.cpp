/*
 * Works out whether the machine belongs to an Active Directory or a FreeIPA domain, and checks the
 * syntax of host names. detectDomainType() looks for the realm tool first: if found, its "list"
 * output goes through parseRealmList(), which gathers one realm's attributes at a time and has
 * judgeRealm() decide. Without the tool, the FreeIPA client configuration is read instead. The two
 * sources are alternatives: a realm run that fails or names no known server ends as NoDomain, with
 * no look at that configuration.
 */
#include "netutils.h"

#include "logger.h"
#include "netutils_internal.h"
#include "systemconfig.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

const char kRealmToolPath[] = "/usr/sbin/realm";
const char kIpaConfigPath[] = "/etc/ipa/default.conf";

// A realm decides once it uses sssd with a known server.
int judgeRealm(const QHash<QString, QString>& realm)
{
    if (realm.value(QStringLiteral("client-software")) != QLatin1String("sssd"))
        return NoDomain;
    const QString server = realm.value(QStringLiteral("server-software"));
    if (server == QLatin1String("active-directory"))
        return ActiveDirectoryDomain;
    if (server == QLatin1String("ipa"))
        return FreeIpaDomain;
    return NoDomain;
}

QString trimmedUpToNul(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size()))))
        .trimmed();
}

int domainTypeFromIpaConfig()
{
    if (!QFileInfo::exists(QLatin1String(kIpaConfigPath)))
        return NoDomain;
    log(LogInfo, NetUtils::tr("Попытка определения типа домена через ipa-конфиг: %1").arg(QLatin1String(kIpaConfigPath)));
    const SystemConfig config(QLatin1String(kIpaConfigPath), '#');
    // The file's existence is not enough: a domain value must be set under "global".
    return config.section(QStringLiteral("global")).value(QStringLiteral("domain")).isEmpty() ? NoDomain : FreeIpaDomain;
}

int domainTypeFromRealm(const QString& realmTool)
{
    log(LogInfo, NetUtils::tr("Запускаем realm list"));
    const ProcessResult result = runProgram(realmTool, { QStringLiteral("list") });
    const QString output = QString::fromUtf8(result.standardOutput);
    log(LogInfo, NetUtils::tr("realm list вернул: %1 - %2").arg(result.exitCode).arg(output));
    // Output of a failed run is logged but not parsed, so a partial list cannot decide the type.
    return result.succeeded() ? parseRealmList(output) : NoDomain;
}

} // namespace

int parseRealmList(const QString& text)
{
    // "  server-software: ipa" gives the pair "server-software" and "ipa"; a value with blanks
    // inside does not match, and its line is skipped.
    static const QRegularExpression attribute(QStringLiteral("^\\s+(\\S*):\\s+(\\S*)$"));
    QHash<QString, QString> realm;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        if (line.at(0).isSpace()) {
            // Indented lines before the first realm header belong to no realm. The "name" entry
            // set at each header is what opens this gate.
            if (realm.isEmpty())
                continue;
            const QRegularExpressionMatch match = attribute.match(line);
            if (match.hasMatch())
                realm.insert(match.captured(1), match.captured(2));
            continue;
        }
        // A new header closes the realm before it. At the first header the hash is still empty and
        // judges as NoDomain.
        const int decided = judgeRealm(realm);
        if (decided != NoDomain)
            return decided;
        realm.clear();
        realm.insert(QStringLiteral("name"), line);
    }
    // The last realm has no header after it, so it is judged here.
    return judgeRealm(realm);
}

QString findRealmTool()
{
    if (QFileInfo::exists(QLatin1String(kRealmToolPath)))
        return QLatin1String(kRealmToolPath);
    const ProcessResult result = runProgram(bashPath(), { QStringLiteral("-c"), QStringLiteral("which realm") });
    return result.succeeded() ? trimmedUpToNul(result.standardOutput) : QString();
}

int detectDomainType()
{
    log(LogInfo, NetUtils::tr("Определяем тип домена"));
    const QString realmTool = findRealmTool();
    log(LogInfo, QStringLiteral("realm path: %1").arg(realmTool));
    const int type = realmTool.isEmpty() ? domainTypeFromIpaConfig() : domainTypeFromRealm(realmTool);
    log(LogInfo, NetUtils::tr("Тип домена: %1").arg(type));
    return type;
}

bool isHostName(const QString& name)
{
    // One label has 1 to 63 characters: a first, up to 61 inner ones and a last, where hyphens may
    // only be inner.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    constexpr int kMaxHostNameLength = 253;
    if (name.isEmpty() || name.size() > kMaxHostNameLength)
        return false;
    // Empty parts are kept, so "host." and "a..b" yield an empty label and are refused.
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString& part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}
