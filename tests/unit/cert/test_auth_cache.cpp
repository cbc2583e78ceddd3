// Writes accounts and the bound-certificate cache: runs only in dv-sandbox.
#include "cert_fixtures.h"

#include "cert_info.h"
#include "global_vals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

namespace {

bool addUser(const QString& name)
{
    QProcess useradd;
    useradd.start(QStringLiteral("useradd"), {QStringLiteral("-m"), name});
    return useradd.waitForFinished(30000) && useradd.exitCode() == 0;
}

bool bindCertificate(const QString& user, const QByteArray& content)
{
    const QString dir = QStringLiteral("/home/%1/.eid").arg(user);
    QFile file(dir + QStringLiteral("/authorized_certificates"));
    return QDir().mkpath(dir) && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray fixtureBytes(const QString& name)
{
    QFile file(certFixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AuthLocalCache, BoundCertificatesAreFingerprintedOthersLeftAlone)
{
    ASSERT_FALSE(certFixtureDir().isEmpty());
    detectOs();
    for (const char* user : {"dvalice", "dvbob", "dvcarol", "dvdave"})
        ASSERT_TRUE(addUser(QString::fromLatin1(user))) << user;
    ASSERT_TRUE(bindCertificate(QStringLiteral("dvalice"), fixtureBytes(QStringLiteral("user.pem"))));
    ASSERT_TRUE(bindCertificate(QStringLiteral("dvcarol"), QByteArray("no certificate here\n")));
    ASSERT_TRUE(bindCertificate(QStringLiteral("dvdave"), fixtureBytes(QStringLiteral("gost.pem"))));
    {
        QSettings cache(authLocalCachePath(), QSettings::IniFormat);
        cache.setValue(QStringLiteral("dvbob"), QStringLiteral("OLD"));
        cache.setValue(QStringLiteral("dvalice"), QStringLiteral("STALE"));
    }

    refreshAuthLocalCache();

    QSettings cache(authLocalCachePath(), QSettings::IniFormat);
    EXPECT_EQ(cache.value(QStringLiteral("dvalice")).toString(), expectedSha1(QStringLiteral("user")));
    EXPECT_EQ(cache.value(QStringLiteral("dvdave")).toString(), expectedSha1(QStringLiteral("gost")));
    // A file without a readable certificate gives an empty value.
    EXPECT_TRUE(cache.contains(QStringLiteral("dvcarol")));
    EXPECT_TRUE(cache.value(QStringLiteral("dvcarol")).toString().isEmpty());
    // No bound file: the entry stays as it was.
    EXPECT_EQ(cache.value(QStringLiteral("dvbob")).toString(), QStringLiteral("OLD"));
    EXPECT_FALSE(cache.contains(QStringLiteral("root")));
}

} // namespace
