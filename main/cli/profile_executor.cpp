#include "profile_executor.h"

#include "commondata.h"
#include "dvexception.h"
#include "slot_id.h"
#include "token.h"
#include "token_library_session.h"

ProfileExecutor::ProfileExecutor(QTextStream* stream, CK_SLOT_ID slotId, const QString& pin, const QString& user,
                                 const QString& password, const QString& domain, bool rewrite)
    : m_stream(stream), m_slotId(slotId), m_pin(pin), m_user(user), m_password(password), m_domain(domain),
      m_rewrite(rewrite)
{
}

void ProfileExecutor::execute()
{
    Outcome outcome = Outcome::Failed;
    {
        // The token session closes and the library is finalised before the
        // rest of the chain runs.
        const TokenLibrarySession library;
        if (!library.isInitialised()) {
            printLine(m_stream, QStringLiteral("\n") + library.failureText());
            endChain(1);
        }
        try {
            outcome = writeProfile();
        } catch (const DVException&) {
            // The exception's log line has told the console user already.
        }
    }
    if (outcome == Outcome::Exists)
        printLine(m_stream, tr("ВНИМАНИЕ: Указанный профиль уже существует, для перезаписи, используйте флаг --rewrite"));
    executeNext();
    if (outcome != Outcome::Written)
        endChain(1);
    printLine(m_stream, tr("Профиль успешно создан"));
    endChain(0);
}

ProfileExecutor::Outcome ProfileExecutor::writeProfile()
{
    SlotId::requireToken(m_slotId);
    // A wrong PIN is told with the attempts the token has left.
    Token::checkPin(m_slotId, m_pin);
    Token token(m_pin, m_slotId);
    // Without a domain the profile is for a local logon on this machine.
    const QString domain = m_domain.isEmpty() ? localHostNameWithoutDomain() : m_domain;
    const CK_OBJECT_HANDLE profile = token.findProfile(m_user, domain);
    if (profile == 0) {
        token.createProfile(m_user, domain, m_password, false);
        return Outcome::Written;
    }
    if (!m_rewrite)
        return Outcome::Exists;
    if (!token.setProfilePassword(profile, m_password))
        throw DVException(tr("Не удалось записать пароль профиля на токен"));
    return Outcome::Written;
}
