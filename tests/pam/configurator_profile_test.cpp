// A profile written by the configurator's token session logs on through the
// module: the writer and the reader agree on the object layout.

#include "nopki_bench.h"
#include "token.h"

#include <gtest/gtest.h>

namespace {

const char kPin[] = "12345678";

class ConfiguratorProfileTest : public NoPkiBench
{
protected:
    void createWithToken(CK_SLOT_ID slot, const QString& user, const QString& domain, const QString& password)
    {
        ASSERT_EQ(C_Initialize(nullptr), static_cast<CK_RV>(CKR_OK));
        {
            Token token(QString::fromLatin1(kPin), slot);
            token.createProfile(user, domain, password, false);
        }
        C_Finalize(nullptr);
    }
};

TEST_F(ConfiguratorProfileTest, ProfileOfTheConfiguratorLogsOn)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    createWithToken(slot, QStringLiteral("petrov"), QString::fromStdString(localDomain()), QStringLiteral("other"));
    createWithToken(slot, QStringLiteral("ivanov"), QString::fromStdString(localDomain()),
                    QStringLiteral("Пароль-1 с пробелом"));
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
    EXPECT_EQ(reportAfter().authtok, "Пароль-1 с пробелом");
}

} // namespace
