#pragma once

#include <QObject>

// What the logon daemon does when the token is removed ("actionOnTokenDisabled"
// in its settings file). A QObject of its own so QML can see the enum.
class EjectTokenActions : public QObject
{
    Q_OBJECT

public:
    enum EjectActions { Undefined = -1, DoNothing = 0, DoBlockSession = 1, DoPoweroff = 2 };
    Q_ENUM(EjectActions)
};

// The same in a remote session ("actionOnTokenDisabledRemote").
class EjectTokenActionsRemote : public QObject
{
    Q_OBJECT

public:
    enum EjectActionsRemote { RemoteDoNothing = 0, RemoteDoCloseRemoteSession = 1 };
    Q_ENUM(EjectActionsRemote)
};
