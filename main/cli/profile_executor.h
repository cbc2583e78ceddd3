#pragma once

#include "executor.h"

#include <p11-kit/pkcs11.h>

// Writes a logon profile (user, domain, account password) onto a token; an
// empty domain means a local profile for this machine. Always ends the
// chain itself with its status.
class ProfileExecutor : public Executor
{
    Q_DECLARE_TR_FUNCTIONS(ProfileExecutor)

public:
    ProfileExecutor(QTextStream* stream, CK_SLOT_ID slotId, const QString& pin, const QString& user,
                    const QString& password, const QString& domain, bool rewrite);
    void execute() override;

private:
    enum class Outcome { Written, Exists, Failed };
    // Written, or Exists when the profile is there and may not be
    // rewritten. Throws DVException.
    Outcome writeProfile();

    QTextStream* m_stream;
    CK_SLOT_ID m_slotId;
    QString m_pin;
    QString m_user;
    QString m_password;
    QString m_domain;
    bool m_rewrite;
};
