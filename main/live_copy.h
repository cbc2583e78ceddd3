#pragma once

#include <QString>

// Keeps the live file under its ".qzbackup_<time stamp>" name (the INI
// editor's convention), with its owner and mode, before a one-time backup is
// put back over it: edits an administrator made after the product's set-up
// are then never lost without a copy. Logs the copy's name. Returns false
// (logged) when no copy could be made; the caller must then leave the live
// file in place.
bool keepLiveCopy(const QString& path);
