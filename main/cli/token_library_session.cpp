/*
 * Ties the token library's initialisation and finalisation to one object, whose stored return code
 * decides whether to finalise.
 */
#include "token_library_session.h"

#include "pkcs11_errors.h"
#include "waitrequestdialog.h"

TokenLibrarySession::TokenLibrarySession() : m_rv(C_Initialize(nullptr)) {}

// The starting error code counts as not initialised until the task stores the library's own
// result.
TokenLibrarySession::TokenLibrarySession(const QString& waitText) : m_rv(CKR_GENERAL_ERROR)
{
    runTaskWithWaitDialog(waitText, [this] { m_rv = C_Initialize(nullptr); });
}

TokenLibrarySession::~TokenLibrarySession()
{
    if (isInitialised())
        C_Finalize(nullptr);
}

QString TokenLibrarySession::failureText() const
{
    // The table's texts are already translated in their own context.
    return tr("Ошибка инициализации единой библиотеки. Код возврата: %1").arg(pkcs11ErrorText(m_rv).value_or(QString()));
}
