#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A user's keyboard and mouse on an X server (the XTest extension), and what the server and its
// window manager hold about windows and selections: the one way the tests and the bench reach X.
// Every input or request is sent and then followed by a round trip to the server, so that it has
// reached the server before the call returns; every wait is for the server to show a state (a
// window, a focus, a property, a selection's answer), looked at whenever the server reports a change
// and at least every few tens of milliseconds, never for a fixed time.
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
    // The windows of this process (by their _NET_WM_PID) that have a title, in stacking order; only
    // those shown when `shownOnly`.
    QList<WindowId> WindowsOf(qint64 pid, bool shownOnly = true);
    // The last shown window of this title that is not `other`, waited for; 0 when none comes in time.
    WindowId WaitForWindow(const QString &title, int timeoutMs = 20000, WindowId other = 0);
    // Whether the server shows the window: it and every window it lies in are mapped (viewable).
    bool IsShown(WindowId window);
    QString Title(WindowId window);
    // The window's client area in screen coordinates.
    QRect Geometry(WindowId window);
    QPoint TopLeft(WindowId window) { return Geometry(window).topLeft(); }
    QSize Size(WindowId window) { return Geometry(window).size(); }
    // Values of a property of 32-bit items (CARDINAL, WINDOW); empty when the window has none.
    QList<quint32> Property(WindowId window, const char *name);
    WindowId Root() const;
    // The window this one stays above (WM_TRANSIENT_FOR), 0 when none.
    WindowId TransientFor(WindowId window);
    // The picture of an area of the window (window coordinates; all of it when null), as the server
    // holds it; null when the server cannot give it (the window is gone, or not all on the screen).
    QImage Picture(WindowId window, QRect area = QRect());

    // What the window manager says (properties of the root window): the windows it manages
    // (_NET_CLIENT_LIST), the same bottom to top (_NET_CLIENT_LIST_STACKING), and the window it
    // made active (_NET_ACTIVE_WINDOW, 0 for none).
    bool IsListed(WindowId window);
    QList<WindowId> StackingOrder();
    WindowId ActiveWindow();

    // Gives the window the keyboard and waits until the server says it has it.
    bool Focus(WindowId window);
    // Asks the window manager to raise and focus the window, and waits until it has.
    bool Activate(WindowId window);
    // Asks the window manager, as a pager does, to move the window's frame to a spot of the screen;
    // what it did is for the caller to wait on.
    void MoveFrame(WindowId window, QPoint spot);
    // Asks the window manager, as a pager does, to close the window, as its close button would.
    void AskToClose(WindowId window);
    // Asks for a new size of the window's client area, as a user's drag through a window manager
    // does, and waits until the server shows it; false when it did not come in time.
    bool Resize(WindowId window, QSize size, int timeoutMs = 20000);

    // A key by its X name ("Return", "q", "F4"), with modifiers ("ctrl", "alt", "shift").
    void Key(const QString &key, const QStringList &modifiers = {});
    // Keys joined with '+', modifiers first: "ctrl+q", "alt+f", "Return".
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
    // A selection's contents in a target type, asked of its owner as any program pastes: text in
    // UTF-8 by default; for "TARGETS", the names of the types it offers, a line each. Empty when
    // nobody owns the selection or the owner offers nothing in that type; nothing when the owner
    // did not answer in time.
    std::optional<QByteArray> Selection(const char *selection, const char *target = "UTF8_STRING",
                                        int timeoutMs = 15000);
    // Makes a window of this connection the selection's owner, as a clipboard manager owns
    // "CLIPBOARD_MANAGER"; whether the server says it is. Requests that come for it are noted and
    // never answered.
    bool OwnSelection(const char *selection);
    // Whether a program has asked for an owned selection's contents in this target ("SAVE_TARGETS")
    // since the last call.
    bool AskedFor(const char *target);
    // The picture of the topmost shown pop-up (an open menu); null when none is shown.
    QImage TopPopup();
    // What a user would see, for a test that failed to say: the shown windows with a title, topmost
    // last, and which has the focus.
    QString Describe();

    struct Connection;
    Connection *connection() const { return m_x; }

private:
    void sync();
    // Reads what the server has reported: selection answers and requests are kept for whoever
    // waits on them, the rest only wakes a wait.
    void readEvents();
    // This connection's own window, unseen, made when first needed: it asks for selections and
    // owns them.
    WindowId ownWindow();
    // Every window of the tree below the root, parents before their children.
    void forEachWindow(const std::function<void(WindowId)> &visit);

    QString m_problem;
    Connection *m_x = nullptr;
};
