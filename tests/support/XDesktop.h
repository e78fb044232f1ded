#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

namespace testing {

// Drives the real program in an X server as a user does, through xdotool and xclip.
namespace XDesktop {

// Where the controls sit in the main window, counted from its top left corner (menu bar included).
namespace MainWindowSpots {
inline const QPoint Quit(25, 45);
inline const QPoint New(277, 45);
inline const QPoint Delete(368, 45);
inline const QPoint PasswordsTab(75, 111);
inline const QPoint TelephoneTab(210, 111);
inline const QPoint FirstRow(100, 167);
} // namespace MainWindowSpots

// The clipboard picture of the password insert window, from its top left corner.
inline const QPoint ClipboardTick(16 + 37, 107 + 42);

// Why the desktop cannot be driven here (no display, a tool missing), or "" when it can.
QString Unavailable();

QString xdotool(const QStringList &arguments, int timeoutMs = 15000);
// The visible window of exactly this title, waited for up to 20 seconds; "" when none comes.
QString WaitForWindow(const QString &title);
QPoint TopLeft(const QString &window);
void Click(const QString &window, QPoint spot, int clicks = 1);
void Focus(const QString &window);
void Type(const QString &text);
void Key(const QString &keys);
QString Clipboard();

} // namespace XDesktop
} // namespace testing
