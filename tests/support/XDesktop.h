#pragma once

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

class QProcess;

namespace testing {

// Drives the real program in an X server as a user does. Each input has reached the X server when
// the call returns, and the program handles inputs in the order they came: what one input leads to
// is waited for (a window, a focus), never a fixed time.
namespace XDesktop {

// How long the program may take to answer on a loaded machine: a sanitizer build under a load of 20
// takes half a minute to open its first window. Only a program that never answers waits this long.
inline constexpr int ProgramAnswersWithinMs = 120000;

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
// The visible window of exactly this title, waited for; "" when none comes.
QString WaitForWindow(const QString &title);
// The same, for a window other than `previous`.
QString WaitForAnotherWindow(const QString &title, const QString &previous);
// Whether every visible window of this title goes in time.
bool WaitUntilGone(const QString &title);
QPoint TopLeft(const QString &window);
void Click(const QString &window, QPoint spot, int clicks = 1);
// Gives the window the keyboard; returns once the X server says it has it.
void Focus(const QString &window);
// Printable ASCII text.
void Type(const QString &text);
// Keys as xdotool names them: "Return", "ctrl+q".
void Key(const QString &keys);
QString Clipboard();
// A selection's contents ("clipboard", "primary") as xclip reads them, in the given target type or as
// text; "" when nobody owns it.
QString Selection(const QString &selection, const QString &target = QString());
// Starts the real program on this display in the given home; `extra` goes into its environment
// too. False when it did not start.
bool StartProgram(QProcess &program, const QString &home, const QProcessEnvironment &extra = {});
// The sanitizer options this test runs with and one more, for the program's environment.
QString SanitizerOptionsWith(const QString &option);

// ---- Under a window manager -------------------------------------------------------------------

// Starts a window manager (openbox) on the display and waits until it manages windows; "" when it
// does, else why it cannot.
QString StartWindowManager(QProcess &manager);
// The window as the X server holds it, in screen coordinates: its client area alone, or with the
// frame the window manager drew around it.
QRect ClientGeometry(const QString &window);
QRect FrameGeometry(const QString &window);
// The screen less the desktop's panels, as the window manager reports it.
QRect WorkArea();
// The picture of the topmost pop-up (an open menu); null when none is open.
QImage TopPopup();
// The shown windows and the focus, for a failure's message.
QString Describe();
// Raises and focuses the window through the window manager.
void Activate(const QString &window);
void ClickAt(QPoint onScreen);

// Menu titles in a window's menu bar, from the top left corner of its client area.
namespace MenuTitles {
inline const QPoint File(20, 10);
inline const QPoint Commands(116, 10);
} // namespace MenuTitles

} // namespace XDesktop
} // namespace testing
