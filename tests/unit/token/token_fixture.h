#pragma once

#include "qz_pkcs11_ext.h"
#include "syslog_capture.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// Each test gets its own emulator store (the stand-in library honours
// QZPKCS11_EMULATOR_STORE; it is never installed), filled through the control
// tool, and an initialised library.
class TokenTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the control tool on this test's store; a failure fails the test.
    QString ctl(const QStringList& args);
    // A reader holding a token of the model; returns the reader's slot id.
    CK_SLOT_ID addToken(const QString& model, const QStringList& options = {});
    void addFault(const QString& function, CK_RV rv, const QStringList& options = {});
    QString dump(CK_SLOT_ID slotId);
    // Sessions of this process open on the token.
    CK_ULONG openSessions(CK_SLOT_ID slotId);
    // Whether the log function sent exactly this record at this priority.
    bool logged(int priority, const QString& message) const;

    QTemporaryDir m_store;
    SyslogCapture m_syslog;
};

// The message of the DVException that the call throws, or a marker text.
QString thrownMessage(const std::function<void()>& call);

// Default PINs of a token made by the control tool.
inline const QString kUserPin = QStringLiteral("12345678");
inline const QString kSoPin = QStringLiteral("87654321");
