#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <p11-kit/pkcs11.h>

// A private store of the stand-in token library, driven through its control
// tool, with the library initialised on it while the object lives. One at a
// time per process.
class EmulatedTokenStore
{
public:
    EmulatedTokenStore();
    ~EmulatedTokenStore();
    EmulatedTokenStore(const EmulatedTokenStore&) = delete;
    EmulatedTokenStore& operator=(const EmulatedTokenStore&) = delete;

    bool isReady() const { return m_ready; }

    // A new reader holding a token of the model with this user PIN; returns
    // its slot id. Call before initialise().
    CK_SLOT_ID addToken(const QString& model, const QString& userPin);
    // Initialises the library on this store (C_Initialize with OS locking).
    bool initialise();
    // Makes a library function answer rv, after skipping some calls, for a
    // number of calls (-1: for ever).
    void fault(const QString& function, CK_RV rv, int skip = 0, int times = -1);
    // The same for ever, for the calls on one slot only.
    void faultOn(CK_SLOT_ID slot, const QString& function, CK_RV rv);
    // What the token of the slot holds, as the control tool prints it.
    QString dump(CK_SLOT_ID slot) const;
    // Pulls the slot's token out of its reader, as a user would.
    void pullOut(CK_SLOT_ID slot);

private:
    QString ctl(const QStringList& arguments) const;

    QTemporaryDir m_dir;
    QString m_store;
    bool m_ready = false;
    bool m_initialised = false;
};
