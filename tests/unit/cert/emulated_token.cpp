/*
 * Prepares a token store by running the control tool once per operation, and names that store to
 * the library through an environment variable. Tokens are added first, then the library is
 * initialised; faults and removals change the store through the same tool.
 */
#include "emulated_token.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char StoreVariable[] = "QZPKCS11_EMULATOR_STORE";

QString hex(CK_ULONG value)
{
    // Slot ids and return values go to the tool in this form: 17 becomes "0x11".
    return QStringLiteral("0x") + QString::number(value, 16);
}

} // namespace

EmulatedTokenStore::EmulatedTokenStore()
    : m_store(m_dir.filePath(QStringLiteral("store")))
{
    m_ready = m_dir.isValid();
    ctl({QStringLiteral("init")});
    qputenv(StoreVariable, m_store.toLocal8Bit());
}

EmulatedTokenStore::~EmulatedTokenStore()
{
    // Finalised only after a successful C_Initialize, and here in the body, while m_dir and its
    // files still exist: members are destroyed afterwards.
    if (m_initialised)
        C_Finalize(nullptr);
    qunsetenv(StoreVariable);
}

QString EmulatedTokenStore::ctl(const QStringList& arguments) const
{
    QProcess tool;
    tool.start(QStringLiteral(DV_QZEMU_CTL), QStringList{QStringLiteral("--store"), m_store} + arguments);
    const bool finished = tool.waitForFinished(30000);
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    // A tool that cannot start also lands here, as waitForFinished then returns false. The failure
    // is recorded without stopping the test, and the caller gets an empty text.
    if (!finished || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        ADD_FAILURE() << "qzemu-ctl " << qPrintable(arguments.join(QLatin1Char(' '))) << " failed: "
                      << tool.readAllStandardError().constData();
        return {};
    }
    return output;
}

CK_SLOT_ID EmulatedTokenStore::addToken(const QString& model, const QString& userPin)
{
    // Base 0 lets the prefix decide, so "0x11" and "17" both give 17; an empty answer gives slot
    // 0.
    const CK_SLOT_ID slot = ctl({QStringLiteral("add-reader")}).trimmed().toULong(nullptr, 0);
    ctl({QStringLiteral("add-token"), QStringLiteral("--slot-id"), hex(slot), QStringLiteral("--model"), model,
         QStringLiteral("--user-pin"), userPin});
    return slot;
}

bool EmulatedTokenStore::initialise()
{
    CK_C_INITIALIZE_ARGS args = {};
    args.flags = CKF_OS_LOCKING_OK;
    m_initialised = C_Initialize(&args) == CKR_OK;
    return m_initialised;
}

void EmulatedTokenStore::fault(const QString& function, CK_RV rv, int skip, int times)
{
    ctl({QStringLiteral("add-fault"), QStringLiteral("--function"), function, QStringLiteral("--rv"), hex(rv),
         QStringLiteral("--skip"), QString::number(skip), QStringLiteral("--times"), QString::number(times)});
}

void EmulatedTokenStore::faultOn(CK_SLOT_ID slot, const QString& function, CK_RV rv)
{
    // Neither --skip nor --times is passed, so the tool's own defaults apply.
    ctl({QStringLiteral("add-fault"), QStringLiteral("--function"), function, QStringLiteral("--rv"), hex(rv),
         QStringLiteral("--slot-id"), hex(slot)});
}

void EmulatedTokenStore::pullOut(CK_SLOT_ID slot)
{
    ctl({ QStringLiteral("remove"), QStringLiteral("--slot-id"), hex(slot) });
}

QString EmulatedTokenStore::dump(CK_SLOT_ID slot) const
{
    return ctl({QStringLiteral("dump"), QStringLiteral("--slot-id"), hex(slot)});
}
