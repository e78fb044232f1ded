#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// A user's keyboard and mouse on an X server (the XTest extension), for the tests and the bench.
// Every input is sent and then followed by a round trip to the server, so that it has reached the
// server before the call returns; every wait is for the server to show a state (a window, a focus,
// a property), looked at whenever the server reports a change and at least every few tens of
// milliseconds, never for a fixed time.
class XDriver {
public:
    using WindowId = unsigned long;

    // The server of `display`, or of $DISPLAY when empty.
    explicit XDriver(const QString &display = QString());
    ~XDriver();
    XDriver(const XDriver &) = delete;
    XDriver &operator=(const XDriver &) = delete;

    // Why the server cannot be driven, or "" when it can.
    QString Problem() const { return m_problem; }

    // Whether `condition` came true within the time; it is asked again whenever the server reports
    // an event, and at the latest every 20 ms.
    bool WaitUntil(const std::function<bool()> &condition, int timeoutMs);

    // The windows of exactly this title anywhere in the tree, in the server's stacking order (the
    // topmost last); only those shown when `shownOnly`.
    QList<WindowId> Windows(const QString &title, bool shownOnly = true);
    // The last shown window of this title that is not `other`, waited for; 0 when none comes in time.
    WindowId WaitForWindow(const QString &title, int timeoutMs = 20000, WindowId other = 0);
    bool IsShown(WindowId window);
    QString Title(WindowId window);
    // The window's client area in screen coordinates.
    QRect Geometry(WindowId window);
    QPoint TopLeft(WindowId window) { return Geometry(window).topLeft(); }
    QSize Size(WindowId window) { return Geometry(window).size(); }
    // Values of a property of 32-bit items (CARDINAL, WINDOW); empty when the window has none.
    QList<quint32> Property(WindowId window, const char *name);
    WindowId Root() const;

    // Gives the window the keyboard and waits until the server says it has it.
    bool Focus(WindowId window);
    // Asks the window manager to raise and focus the window, and waits until it has.
    bool Activate(WindowId window);

    // A key by its X name ("Return", "q", "F4"), with modifiers ("ctrl", "alt", "shift").
    void Key(const QString &key, const QStringList &modifiers = {});
    // Keys as xdotool names them: "ctrl+q", "alt+f", "Return".
    void Keys(const QString &combination);
    // Text of printable ASCII characters, a key (with shift where needed) for each.
    void Type(const QString &text);
    void MoveTo(QPoint onScreen);
    void MoveTo(WindowId window, QPoint spot) { MoveTo(TopLeft(window) + spot); }
    // The left button where the pointer is.
    void Click(int clicks = 1);
    void ClickAt(WindowId window, QPoint spot, int clicks = 1) {
        MoveTo(window, spot);
        Click(clicks);
    }

    // The window that owns a selection ("CLIPBOARD", "PRIMARY"), or 0 for none.
    WindowId OwnerOf(const char *selection);
    // The picture of the topmost shown pop-up (an open menu); null when none is shown.
    QImage TopPopup();
    // What a user would see, for a test that failed to say: the shown windows with a title, topmost
    // last, and which has the focus.
    QString Describe();

    struct Connection;
    Connection *connection() const { return m_x; }

private:
    void sync();
    // Every window of the tree below the root, parents before their children.
    void forEachWindow(const std::function<void(WindowId)> &visit);

    QString m_problem;
    Connection *m_x = nullptr;
};
