#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace testing {

// Drives the real program in an X server as a user does, through the X driver (XDriver.h), with
// windows named by their ids in decimal. Each input has reached the X server when the call returns,
// and the program handles inputs in the order they came: what one input leads to is waited for (a
// window, a focus), never a fixed time. Each call is a short connection of its own.
namespace XDesktop {

// How long the program may take to answer on a loaded machine: a sanitizer build under a load of 20
// takes half a minute to open its first window. Only a program that never answers waits this long.
inline constexpr int ProgramAnswersWithinMs = 120000;

// How long a quit may take to end the process: generous for a loaded machine; a sanitizer build also
// looks through its memory for leaks as it ends, which takes seconds there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 ProgramEndsWithinMs = 60000;
#else
inline constexpr qint64 ProgramEndsWithinMs = 3000;
#endif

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

// Why the desktop cannot be driven here (no display, no XTest), or "" when it can.
QString Unavailable();

// The windows of exactly this title, topmost last; only those the server shows when `shownOnly`.
QStringList Windows(const QString &title, bool shownOnly = true);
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
// Keys by their X names, joined with '+', modifiers first: "Return", "ctrl+q".
void Key(const QString &keys);
// Asks for a new size of the window's client area, as a user's drag does; whether the server shows
// it in time.
bool Resize(const QString &window, QSize size);
QString Clipboard();
// A selection's contents ("clipboard", "primary") as a program pasting them gets them, in the given
// target type or as text ("TARGETS": the types offered, a line each); "" when nobody owns it.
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
// Types the password into the login window and logs in; the main window, or an empty id when none
// came.
QString LogIn(const QString &loginWindow, const QString &password);
// Raises and focuses the window through the window manager.
void Activate(const QString &window);
void ClickAt(QPoint onScreen);

inline quint32 id(const QString &window) {
    return window.toUInt();
}
// Whether the X server shows the window: mapped, and inside windows that are (viewable).
bool Shown(const QString &window);
// Whether the window manager lists the window among those it manages (_NET_CLIENT_LIST).
bool Listed(const QString &window);
// The windows the window manager manages, bottom to top (_NET_CLIENT_LIST_STACKING).
QList<quint32> Stacking();
// Whether `upper` stands above `lower` in the window manager's stacking order (both managed).
bool Above(const QString &upper, const QString &lower);
// The window a window stays above (WM_TRANSIENT_FOR), 0 when none.
quint32 TransientFor(const QString &window);
// The window the window manager made active (_NET_ACTIVE_WINDOW), 0 when none.
quint32 Active();
// How many pixels of the window's area (window coordinates) are as dark as text on a light ground;
// -1 when the server cannot show the area.
int DarkPixels(const QString &window, const QRect &area);
// Waits until the count of dark pixels in the window's area is one `wanted` takes; "" then, else
// the counts it went through and what the screen shows. Each picture is judged once: Qt's QTRY
// macros judge again after the wait came true, and a picture taken while the window repaints can
// fail that second look.
QString WaitForDarkPixels(const QString &window, const QRect &area, const std::function<bool(int)> &wanted);
// Whether the window shows anything yet: one not yet painted is a single colour all over, and a
// click on it can come before the program is ready to take it.
bool Painted(const QString &window);
// A click at a spot of a window that may have just been shown. It waits until the window is painted
// and inside the screen's free area, where the program holds it once the window manager has framed
// it: a click that came sooner could land where the window no longer is, or be lost. False when the
// window never settled.
bool ClickWhenSettled(const QString &window, QPoint spot, int clicks = 1);

// Menu titles in a window's menu bar, from the top left corner of its client area.
namespace MenuTitles {
inline const QPoint File(20, 10);
inline const QPoint Commands(116, 10);
} // namespace MenuTitles

} // namespace XDesktop
} // namespace testing
