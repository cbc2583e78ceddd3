#pragma once

#include <Qt>

// The product's small dialogs: a fixed-size window with a title bar and a
// system menu, but without close, minimise or maximise buttons, so that
// they end only through their own buttons.
inline Qt::WindowFlags dialogWindowFlags()
{
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::CustomizeWindowHint;
}
