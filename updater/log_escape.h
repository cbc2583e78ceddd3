#pragma once

#include <QString>

// text with every character that could forge or hide a line of the log or
// of a terminal (newlines, escape sequences, other control and format
// characters, line separators) written as a backslash escape, and the
// backslash itself doubled so that the escapes stay unambiguous. For texts
// that come from outside, such as an archive member's name or a server's
// message, on their way into a log line or a message.
QString escapedForLog(const QString& text);
