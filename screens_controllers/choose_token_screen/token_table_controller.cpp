/*
 * Reads the connected tokens, stores them in GlobalVals and rebuilds the table from them, at a
 * caller's request or when the watcher thread reports a slot event. needUpdateTokenList reads on
 * the calling thread, while updateTokenList reads in the pool and keeps the event loop turning;
 * both end in applyTokens. Because events still arrive during a pool read, m_refreshing and
 * m_refreshAgain turn a request made meanwhile into a repeat of that read. The table's rows carry
 * the record key, which links a row back to its token in GlobalVals.
 */
#include "token_table_controller.h"

#include "commondata.h"
#include "global_vals.h"
#include "logger.h"
#include "pool_task.h"
#include "qml_call_guard.h"
#include "token.h"
#include "token_models.h"
#include "token_table_model.h"

#include <algorithm>
#include <exception>

namespace {

// Clears a flag when the scope ends, exception or not.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

TokenTableController::TokenTableController(TokenTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
    // Once the watcher belongs to m_thread, started() runs startWatcher there, and
    // tokenListUpdate, sent from that thread, is queued to this object's own thread.
    m_watcher.moveToThread(&m_thread);
    connect(&m_thread, &QThread::started, &m_watcher, &TokenWatcher::startWatcher);
    connect(&m_watcher, &TokenWatcher::tokenListUpdate, this, &TokenTableController::onTokenListUpdate);
}

TokenTableController::~TokenTableController()
{
    // A QThread must not be destroyed while it still runs, so the thread is ended before the
    // members go.
    stopWatching();
}

std::optional<QString> TokenTableController::applicationOf(const QString& reportedModel)
{
    // No value means that fillModel gives this token no row, though its record stays in
    // GlobalVals.
    if (reportedModel == QLatin1String("Orvane Flash2"))
        return std::nullopt;
    if (reportedModel == QLatin1String("PRO"))
        return QStringLiteral("PRO");
    if (reportedModel == QLatin1String("Stellon GOST") || reportedModel == QLatin1String("Orvane GOST 2.0"))
        return tr("ГОСТ");
    if (reportedModel == QLatin1String("Orvane DS"))
        return QStringLiteral("STORAGE");
    return QStringLiteral("PKI");
}

QString TokenTableController::listErrorPrefix()
{
    return tr("Ошибка в процессе получения списка электронных ключей Orvane.\n\n");
}

void TokenTableController::reportError(const QString& message)
{
    emit error(message);
}

int TokenTableController::tokenCount()
{
    return GlobalVals::instance()->tokens().size();
}

bool TokenTableController::isWatching() const
{
    return m_thread.isRunning();
}

void TokenTableController::startWatcherThread()
{
    if (m_thread.isRunning())
        return;
    // An earlier stopWatcher leaves the stop request set; without arm() the new run would leave
    // its polling loop at once.
    m_watcher.arm();
    m_thread.start(QThread::InheritPriority);
}

void TokenTableController::startWatching()
{
    guardedCall(listErrorPrefix(), [this](const QString& m) { reportError(m); }, [this] {
        startWatcherThread();
        needUpdateTokenList();
    });
}

void TokenTableController::stopWatching()
{
    // A thread cannot wait for its own end, so the wait below makes sense only from another
    // thread.
    if (QThread::currentThread() == &m_thread) {
        log(LogError, QStringLiteral("TokenTableController::stopWatching called on the watcher thread"));
        return;
    }
    // The stop request comes first because quit() alone does not end the polling loop, which runs
    // before the thread's event loop; wait() then returns once the loop has left.
    m_watcher.stopWatcher();
    m_thread.quit();
    m_thread.wait();
}

void TokenTableController::onTokenListUpdate()
{
    // Done before the read, so an event that comes during it can signal again, and done even when
    // not watching, since a request left pending would silence the watcher after the next start.
    m_watcher.acknowledgeUpdate();
    // An event queued just before a stop is not acted on: between a stop and
    // the next start no slot event counts.
    if (isWatching())
        needUpdateTokenList();
}

void TokenTableController::needUpdateTokenList()
{
    // This is reached from the event loop that runPoolTask runs; the loop in readTokensInPool
    // picks the request up.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    guardedCall(listErrorPrefix(), [this](const QString& m) { reportError(m); },
                [this] { applyTokens(Token::listTokens()); });
}

int TokenTableController::updateTokenList()
{
    return guardedCall(listErrorPrefix(), [this](const QString& m) { reportError(m); }, tokenCount(), [this] {
        if (m_refreshing) {
            // The running read starts once more when it ends; its result is
            // the one that counts.
            m_refreshAgain = true;
            return tokenCount();
        }
        startWatcherThread();
        applyTokens(readTokensInPool());
        return tokenCount();
    });
}

QMap<int, TokenInfo> TokenTableController::readTokensInPool()
{
    // The flag covers the whole loop, repeats included, and is cleared on return or throw, before
    // applyTokens runs.
    FlagScope refreshing(m_refreshing);
    QMap<int, TokenInfo> tokens;
    std::exception_ptr failure;
    do {
        // Reset before each read, so only requests made during that read cause another: three
        // events in one read cost one repeat.
        m_refreshAgain = false;
        failure = nullptr;
        try {
            tokens = runPoolTask(&Token::listTokens);
        } catch (...) {
            // Kept instead of thrown at once, so a requested repeat still takes place; if that one
            // succeeds, the earlier failure is dropped.
            failure = std::current_exception();
        }
    } while (m_refreshAgain);
    if (failure)
        std::rethrow_exception(failure);
    return tokens;
}

void TokenTableController::applyTokens(const QMap<int, TokenInfo>& tokens)
{
    // Must run before setTokens, because it takes the old records and the current token from
    // GlobalVals.
    reportRemovedCurrentToken(tokens);
    GlobalVals::instance()->setTokens(tokens);
    // This goes by the records read, not by the rows: a lone token that fillModel leaves out still
    // counts as found. Either signal goes out before the table is refilled.
    if (tokens.isEmpty())
        emit tokenNotFound();
    else
        emit tokenFound();
    fillModel();
}

// A token is the same one while its serial number is: the list's keys are
// given out afresh on every read, so another token may take the key of the
// one pulled out.
void TokenTableController::reportRemovedCurrentToken(const QMap<int, TokenInfo>& tokens)
{
    GlobalVals* vals = GlobalVals::instance();
    const TokenMap before = vals->tokens();
    const auto current = before.constFind(vals->currentTokenIndex());
    if (current == before.constEnd())
        return;
    // The slot must match as well: a token with the same serial number that moved from slot 0 to
    // slot 1 between two reads is reported as removed.
    const bool stillThere = std::any_of(tokens.cbegin(), tokens.cend(), [&current](const TokenInfo& token) {
        return token.serialNumber == current->serialNumber && token.slotId == current->slotId;
    });
    if (stillThere)
        return;
    log(LogInfo, tr("Электронный ключ Orvane с меткой %1 извлечен").arg(current->label));
    emit currentTokenRemoved(current->label);
}

void TokenTableController::fillModel()
{
    if (!m_model)
        return;
    m_model->clear();
    const QMap<int, TokenInfo> tokens = GlobalVals::instance()->tokens();
    // QMap is walked in ascending key order, which sets the order of the rows.
    for (const TokenInfo& token : tokens) {
        if (applicationOf(token.model))
            addRow(token);
    }
}

void TokenTableController::addRow(const TokenInfo& token)
{
    m_model->addToken();
    const QModelIndex row = m_model->index(m_model->rowCount() - 1, 0);
    m_model->setData(row, token.label, TokenTableModel::LabelRole);
    m_model->setData(row, token.serialNumber, TokenTableModel::SerialNumberRole);
    m_model->setData(row, token.modelNumber, TokenTableModel::ModelNumberRole);
    m_model->setData(row, static_cast<int>(token.index), TokenTableModel::KeyRole);
    m_model->setData(row, token.memory, TokenTableModel::FreeMemoryRole);
    setTranslatedTexts(row, token);
}

void TokenTableController::setTranslatedTexts(const QModelIndex& row, const TokenInfo& token)
{
    m_model->setData(row, applicationOf(token.model).value_or(QString()), TokenTableModel::ApplicationRole);
    m_model->setData(row, productDisplayName(token.productName), TokenTableModel::ModelRole);
}

void TokenTableController::retranslate()
{
    if (!m_model)
        return;
    const QMap<int, TokenInfo> tokens = GlobalVals::instance()->tokens();
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const QModelIndex row = m_model->index(i, 0);
        // The row is matched by key, not by position; a row whose record is gone keeps its old
        // texts.
        const auto token = tokens.constFind(m_model->data(row, TokenTableModel::KeyRole).toInt());
        if (token != tokens.constEnd())
            setTranslatedTexts(row, *token);
    }
}

int TokenTableController::getCurrentIndex()
{
    return guardedCall(QString(), [this](const QString& m) { reportError(m); }, -1,
                       [] { return GlobalVals::instance()->currentTokenIndex(); });
}

void TokenTableController::setCurrentIndex(int index)
{
    guardedCall(QString(), [this](const QString& m) { reportError(m); }, [this, index] {
        // A row outside the table, such as -1 for no selection, leaves the current token as it
        // was.
        if (!m_model || index < 0 || index >= m_model->rowCount())
            return;
        // Row and key can differ: with keys 0, 1 and 2 and the token of key 1 left out, row 1
        // holds key 2.
        const QVariant key = m_model->data(m_model->index(index, 0), TokenTableModel::KeyRole);
        GlobalVals::instance()->setCurrentTokenIndex(key.toInt());
    });
}

void TokenTableController::translateClicked()
{
    guardedCall(QString(), [this](const QString& m) { reportError(m); }, [] { switchLanguage(); });
}
