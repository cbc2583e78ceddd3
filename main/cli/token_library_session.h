#pragma once

#include <QCoreApplication>
#include <QString>

#include <p11-kit/pkcs11.h>

// The token library initialised for one console job: C_Initialize on
// construction, C_Finalize on destruction when the initialisation succeeded,
// so the library is finalised on every way out of the job.
class TokenLibrarySession
{
    Q_DECLARE_TR_FUNCTIONS(TokenLibrarySession)

public:
    TokenLibrarySession();
    // The same for a job with windows: the initialisation runs on a pool task
    // behind the shared wait dialog showing waitText, so the windows keep
    // being painted however long the library takes.
    explicit TokenLibrarySession(const QString& waitText);
    ~TokenLibrarySession();
    TokenLibrarySession(const TokenLibrarySession&) = delete;
    TokenLibrarySession& operator=(const TokenLibrarySession&) = delete;

    bool isInitialised() const { return m_rv == CKR_OK; }
    // The initialisation's failure for the console user.
    QString failureText() const;

private:
    CK_RV m_rv;
};
