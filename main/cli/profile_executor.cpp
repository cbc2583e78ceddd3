#include "profile_executor.h"

#include "dvexception.h"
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
        } catch (const DVException& e) {
            printLine(m_stream, QStringLiteral("\n") + e.message);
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
    Token token(m_pin, m_slotId);
    const CK_OBJECT_HANDLE profile = token.findProfile(m_user, m_domain);
    if (profile == 0) {
        token.createProfile(m_user, m_domain, m_password, false);
        return Outcome::Written;
    }
    if (!m_rewrite)
        return Outcome::Exists;
    if (!token.setProfilePassword(profile, m_password))
        throw DVException(tr("Не удалось записать пароль профиля на токен"));
    return Outcome::Written;
}
