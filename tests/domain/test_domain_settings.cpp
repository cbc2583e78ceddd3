// The administrator's message when the host name, Kerberos and SSSD do not
// name one domain: its six outcomes, and the letter cases that still agree.

#include "configuration_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// One row of the comparison: the three sources as compareDomainSettings() takes them, and the
// message it must return. An empty expected text means that the sources agree. The name becomes
// part of the gtest name, so it may hold only letters, digits and underscores and must be unique.
struct SettingsCase {
    const char* name;
    QString hostDomain;
    QString realm;
    QStringList sssdDomains;
    QString expected;
};

// Looks the text up under the controller's translation context, so the source string is a lookup
// key and has to match the controller's character for character.
QString missing(const char* source, const char* file)
{
    return QCoreApplication::translate("ConfigurationController",
                                       "Отсутствует информация о домене в %1 (%2)\nВозможно, компьютер не введен в домен или это "
                                       "сделано неправильно!")
        .arg(QLatin1String(source), QLatin1String(file));
}

// All six places are filled by one arg() call, so a percent sign inside a domain name is not taken
// for another place. The first side is fixed to the host name, because the other source is judged
// against it.
QString mismatch(const char* other, const char* file, const QString& hostDomain, const QString& otherDomain)
{
    return QCoreApplication::translate("ConfigurationController",
                                       "Не получилось корректно определить текущий домен!\nВ %1 (%2) - установлен домен %3,\nа в %4 "
                                       "(%5) - установлен домен %6\nПопробуйте заново присоединиться к нужному домену.")
        .arg(QStringLiteral("hostname"), QStringLiteral("hostname -d"), hostDomain, QLatin1String(other), QLatin1String(file),
             otherDomain);
}

class DomainSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(DomainSettingsTest, NamesTheFirstSourceThatDisagrees)
{
    const SettingsCase& c = GetParam();
    EXPECT_EQ(ConfigurationController::compareDomainSettings(c.hostDomain, c.realm, c.sssdDomains).toStdString(),
              c.expected.toStdString());
}

const QString kDomain = QStringLiteral("example.test");

// The host's domain is the resolver's answer ("hostname -d"): a domain
// written into /etc/hostname alone does not give one. The message names the
// check and both ways out, and never sends the administrator to that file.
TEST(DomainSettings, NoHostDomainNamesTheResolverCheckAndWhatToDo)
{
    // Realm and SSSD domain are both given and agree, so the empty host domain alone decides the
    // message.
    const QString message = ConfigurationController::compareDomainSettings(QString(), QStringLiteral("EXAMPLE.TEST"), { kDomain });
    const QString russian = QStringLiteral("Отсутствует информация о домене: команда «hostname -d» не вернула домен компьютера.\n"
                                           "Введите компьютер в домен или сделайте полное имя компьютера разрешимым (например, "
                                           "строкой «IP-адрес полное-имя краткое-имя» в /etc/hosts).");
    EXPECT_EQ(message, russian);
    EXPECT_FALSE(message.contains(QStringLiteral("/etc/hostname")));
}

// The realm is compared and reported in lower case: OTHER.TEST appears in the message as
// other.test. SSSD agrees when any of its domains is the host's, so { other.test, example.test }
// passes, while { other.test, third.test } fails and is reported joined with a comma and a space.
INSTANTIATE_TEST_SUITE_P(
    Rows, DomainSettingsTest,
    ::testing::Values(
        SettingsCase { "NoRealm", kDomain, QString(), { kDomain }, missing("Kerberos", "/etc/krb5.conf") },
        SettingsCase { "NoSssdDomain", kDomain, QStringLiteral("EXAMPLE.TEST"), {}, missing("SSSD", "/etc/sssd/sssd.conf") },
        SettingsCase { "RealmOfAnotherDomain", kDomain, QStringLiteral("OTHER.TEST"), { kDomain },
                       mismatch("Kerberos", "/etc/krb5.conf", kDomain, QStringLiteral("other.test")) },
        SettingsCase { "SssdWithoutTheHostDomain", kDomain, QStringLiteral("EXAMPLE.TEST"),
                       { QStringLiteral("other.test"), QStringLiteral("third.test") },
                       mismatch("SSSD", "/etc/sssd/sssd.conf", kDomain, QStringLiteral("other.test, third.test")) },
        SettingsCase { "AllAgreeWhateverTheRealmsCase", kDomain, QStringLiteral("EXAMPLE.TEST"),
                       { QStringLiteral("other.test"), kDomain }, QString() }),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

} // namespace
