#pragma once

#include <QString>

class DownloadArea;

// Unpacks the downloaded archive into the area's unpack folder and runs its
// install.sh there, answering its question with "y". Only the script's exit
// status counts. Returns an empty text on success, otherwise the failure
// text for the caller to report.
QString unpackAndInstall(const DownloadArea& area);
