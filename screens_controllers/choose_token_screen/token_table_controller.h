#pragma once

#include "token_info.h"
#include "token_watcher.h"

#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QThread>

#include <optional>

class TokenTableModel;

// Keeps the list of connected tokens current: reads the token records into
// GlobalVals, fills the token table model, maps a table row to the current
// token, and runs the token watcher on a thread of its own so that plugging
// or pulling a token refreshes the list by itself. Lives on the GUI thread;
// every change of the model and of GlobalVals happens there.
class TokenTableController : public QObject
{
    Q_OBJECT

public:
    explicit TokenTableController(TokenTableModel* model, QObject* parent = nullptr);
    ~TokenTableController() override;

    Q_INVOKABLE int updateTokenList();
    Q_INVOKABLE int getCurrentIndex();
    Q_INVOKABLE void setCurrentIndex(int index);

    bool isWatching() const;

    // The application column's text for the model string a token reports;
    // nothing for the model that the list leaves out.
    static std::optional<QString> applicationOf(const QString& reportedModel);

signals:
    void tokenNotFound();
    void tokenFound();
    // The token chosen for the screens was pulled out (label is the one it
    // had). The choice itself stays as it is: choosing again is the job of
    // the token list, where the screens go back.
    void currentTokenRemoved(QString label);
    void startUpdateProcess();
    void finishUpdateProcess();
    void error(QString msg);

public slots:
    void needUpdateTokenList();
    void startWatching();
    void stopWatching();
    void translateClicked();
    // The rows' texts that follow the language, put in the language now in
    // force from the token records already read: the rows stay where they
    // are and the token is not asked again.
    void retranslate();

private slots:
    void onTokenListUpdate();

private:
    void startWatcherThread();
    QMap<int, TokenInfo> readTokensInPool();
    void applyTokens(const QMap<int, TokenInfo>& tokens);
    void reportRemovedCurrentToken(const QMap<int, TokenInfo>& tokens);
    void fillModel();
    void addRow(const TokenInfo& token);
    void setTranslatedTexts(const QModelIndex& row, const TokenInfo& token);
    static int tokenCount();
    static QString listErrorPrefix();
    void reportError(const QString& message);

    // Declared before the thread: the thread is destroyed (finished) first.
    TokenWatcher m_watcher;
    QThread m_thread;
    TokenTableModel* m_model;
    // A pool read is running; requests meanwhile only mark m_refreshAgain so
    // that an older result can never replace a newer one.
    bool m_refreshing = false;
    bool m_refreshAgain = false;
};
