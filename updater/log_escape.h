#pragma once

#include <QString>

// text with every character that could forge or hide a line of the log or
// of a terminal (newlines, escape sequences, other control and format
// characters, line separators) written as a backslash escape, and the
// backslash itself doubled so that the escapes stay unambiguous. For texts
// that come from outside, such as an archive member's name or a server's
// message, on their way into a log line or a message.
QString escapedForLog(const QString& text);

// Bytes from outside that should be UTF-8, such as an archive member's name:
// true with text set when they are UTF-8 throughout (a leading byte order
// mark kept as a character), so that text.toUtf8() gives them back byte for
// byte; false when any byte is not.
bool decodedUtf8Exactly(const QByteArray& bytes, QString* text);
// Such bytes escaped as escapedForLog escapes text, each byte that is no
// part of a UTF-8 character written as \xNN: two names that differ only in
// such bytes read differently.
QString escapedBytesForLog(const QByteArray& bytes);

// Which end of a long text is kept.
enum class KeptEnd { Start, Finish };

// text escaped as above, of which only as many whole characters as fit in
// maxChars are kept from the kept end; a text that was cut ends with a mark
// saying so and how long it was. For texts from outside whose length no one
// bounds: a server's message (its start says what went wrong), a tool's
// error output (its end does).
QString boundedForLog(const QString& text, int maxChars, KeptEnd kept);
