#pragma once

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// The line ending of this platform, used between the lines of a message.
inline constexpr const char *EndOfLine = "\n";

QDateTime Now();
QSize MainScreenSize();
// The main screen's area that windows may take: the first screen without the desktop's panels.
QRect MainScreenArea();

void SetClipboardText(const QString &text);
// Puts a password on the clipboard with the hint that asks clipboard managers not to keep it.
void SetClipboardSecret(const QString &text);
// Empties the clipboard, and the primary selection too while it is ours.
void EmptyClipboard();
QString ClipboardText();

// Opens an address in the default browser; false when the desktop could not open it.
bool ShowURL(const QString &address);

// A uniformly drawn integer in [low, high] from the system's secure random source.
qint64 RandomInt(qint64 low, qint64 high);

// Lets pending painting and timers run during a long loop, at most every few tens of
// milliseconds; user input waits so that no command can start in the middle of another.
void Yield();

// Hands the windows what the user did while the program held input back (Yield, HttpGet), up to this
// moment, before a dialog that would block those windows and drop it. Whatever it starts runs before
// this returns and may close the caller's window.
void DeliverHeldInput();

// Closes every open window, hidden ones included, so that each runs its close handler: first the
// others, then those that close last. Then runs `whenClosed`, if given, and ends the event loop with
// the code.
void Quit(int code, const std::function<void()> &whenClosed = {});

} // namespace platform
