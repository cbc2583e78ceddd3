/*
 * Runs each token test against one emulator store from two sides: the control tool works on it as
 * a separate process, while the PKCS#11 library is called inside the test process. The tool gets
 * the store path as an argument, the library through the environment. The helpers that fill or
 * dump the store go through ctl, which reports tool failures.
 */
#include "token_fixture.h"

#include "dvexception.h"

#include <QMap>
#include <QProcess>

#include <cstdlib>

void TokenTest::SetUp()
{
    ASSERT_TRUE(m_store.isValid());
    // The library takes the store path when it is initialised.
    ::setenv("QZPKCS11_EMULATOR_STORE", m_store.path().toLocal8Bit().constData(), 1);
    ctl({QStringLiteral("init")});
    CK_C_INITIALIZE_ARGS args = {};
    args.flags = CKF_OS_LOCKING_OK;
    ASSERT_EQ(C_Initialize(&args), CKR_OK);
}

void TokenTest::TearDown()
{
    // Without this, the next test's C_Initialize in the same process would return
    // CKR_CRYPTOKI_ALREADY_INITIALIZED.
    C_Finalize(nullptr);
}

QString TokenTest::ctl(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(QZEMU_CTL), QStringList{QStringLiteral("--store"), m_store.path()} + args);
    const bool finished = process.waitForFinished(30000);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // waitForFinished also returns false when the tool did not start, so this check covers that, a
    // run over 30 seconds, a crash and a non-zero exit. ASSERT cannot be used in a function that
    // returns a value, so after a failure the caller goes on with whatever was printed.
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << "qzemu-ctl " << args.join(QLatin1Char(' ')).toStdString() << ": " << errors.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

CK_SLOT_ID TokenTest::addToken(const QString& model, const QStringList& options)
{
    const CK_SLOT_ID slotId = ctl({QStringLiteral("add-reader")}).trimmed().toULong();
    ctl(QStringList{QStringLiteral("add-token"), QStringLiteral("--slot-id"), QString::number(slotId),
                    QStringLiteral("--model"), model}
        + options);
    return slotId;
}

void TokenTest::addFault(const QString& function, CK_RV rv, const QStringList& options)
{
    ctl(QStringList{QStringLiteral("add-fault"), QStringLiteral("--function"), function, QStringLiteral("--rv"),
                    QString::number(rv)}
        + options);
}

QString TokenTest::dump(CK_SLOT_ID slotId)
{
    return ctl({QStringLiteral("dump"), QStringLiteral("--slot-id"), QString::number(slotId)});
}

CK_ULONG TokenTest::openSessions(CK_SLOT_ID slotId)
{
    CK_TOKEN_INFO info = {};
    EXPECT_EQ(C_GetTokenInfo(slotId, &info), CKR_OK);
    return info.ulSessionCount;
}

bool TokenTest::logged(int priority, const QString& message) const
{
    static const QMap<int, QByteArray> prefixes = {{3, "[ERROR]: "}, {4, "[WARN]: "}, {6, "[INFO]: "}};
    const QByteArray expected = prefixes.value(priority) + message.toUtf8();
    for (const auto& record : m_syslog.records()) {
        // The low three bits hold the severity, the rest the facility: LOG_USER | LOG_ERR is 11,
        // which gives 3.
        if ((record.first & 7) == priority && record.second == expected)
            return true;
    }
    return false;
}

QString thrownMessage(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DVException& e) {
        return e.message;
    }
    return QStringLiteral("<no exception>");
}
