/*
 * Drives an X server as a user would, through one Xlib connection per object, with XTest loaded at
 * run time for faked keys, buttons and pointer motion. The constructor records a problem text
 * instead of failing, and most calls expect a working connection. Waits poll the connection:
 * readEvents drains the queue, keeping only selection answers and selection requests, and the
 * root's structure and property notifications only wake the poll sooner. Selections are asked for
 * and owned through a lazily made, never mapped window of this connection; window-manager requests
 * go as EWMH client messages to the root.
 */
#include "XDriver.h"

#include <QDeadlineTimer>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <array>
#include <dlfcn.h>
#include <poll.h>

#include <vector>

namespace {

// Debian ships the XTest library (libxtst6) but no header for it.
using FakeKey = int (*)(Display *, unsigned int keycode, Bool press, unsigned long delay);
using FakeButton = int (*)(Display *, unsigned int button, Bool press, unsigned long delay);
using FakeMotion = int (*)(Display *, int screen, int x, int y, unsigned long delay);

// Xlib reports errors (a window that vanished while we looked at it) through a handler that ends
// the process by default; here they only mean "no such window".
int ignoreErrors(Display *, XErrorEvent *) {
    return 0;
}

// The longest the driver goes without looking again at what it waits for, when the server reports
// nothing meanwhile.
const int LookAgainMs = 20;

// Compares the X server's current focus window with the given one; a focus held by a child of the
// window does not count.
bool hasFocus(Display *d, XDriver::WindowId window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == window;
}

// How long the server and the window manager may take to move the focus.
const int FocusMovesWithinMs = 5000;

} // namespace

// State of one driver: the display, the XTest handle and its functions, the connection's own
// window and the selection traffic gathered while waiting.
struct XDriver::Connection {
    ::Display *display = nullptr;
    void *xtest = nullptr;
    FakeKey fakeKey = nullptr;
    FakeButton fakeButton = nullptr;
    FakeMotion fakeMotion = nullptr;
    // Created by ownWindow on first use and destroyed with the driver.
    Window own = 0;
    // Answers to this connection's ConvertSelection requests, and the targets others asked of it.
    std::vector<XSelectionEvent> answers;
    std::vector<Atom> asked;
};

XDriver::XDriver(const QString &display) : m_x(new Connection) {
    // The handler is process-wide, so after the first driver any Xlib error in the test process is
    // ignored.
    XSetErrorHandler(ignoreErrors);
    const QByteArray name = display.toLocal8Bit();
    m_x->display = XOpenDisplay(display.isEmpty() ? nullptr : name.constData());
    if (!m_x->display) {
        m_problem = QStringLiteral("cannot connect to the X server ") + display;
        return;
    }
    // With no XTest library the function pointers stay null and the check below records the
    // problem.
    m_x->xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (m_x->xtest) {
        m_x->fakeKey = reinterpret_cast<FakeKey>(dlsym(m_x->xtest, "XTestFakeKeyEvent"));
        m_x->fakeButton = reinterpret_cast<FakeButton>(dlsym(m_x->xtest, "XTestFakeButtonEvent"));
        m_x->fakeMotion = reinterpret_cast<FakeMotion>(dlsym(m_x->xtest, "XTestFakeMotionEvent"));
    }
    if (!m_x->fakeKey || !m_x->fakeButton || !m_x->fakeMotion) {
        m_problem = QStringLiteral("needs the XTest library (libxtst6)");
        return;
    }
    // Windows that come, go or change their properties wake a wait at once.
    XSelectInput(m_x->display, DefaultRootWindow(m_x->display), SubstructureNotifyMask | PropertyChangeMask);
    // The round trip makes sure the event selection is in effect before the first wait.
    sync();
}

XDriver::~XDriver() {
    // The own window is destroyed before the display closes, since it needs the connection.
    if (m_x->display && m_x->own)
        XDestroyWindow(m_x->display, m_x->own);
    if (m_x->display)
        XCloseDisplay(m_x->display);
    if (m_x->xtest)
        dlclose(m_x->xtest);
    delete m_x;
}

void XDriver::sync() {
    XSync(m_x->display, False);
}

XDriver::WindowId XDriver::Root() const {
    return DefaultRootWindow(m_x->display);
}

// The condition is judged before the deadline, so one already true passes even with a zero
// timeout, and one that comes true at the last look still counts. Between looks the queue is
// drained so poll waits only for new traffic, at most 20 ms or what is left: a 50 ms wait looks at
// 0, about 20, 40 and 50 ms when nothing arrives.
bool XDriver::WaitUntil(const std::function<bool()> &condition, int timeoutMs) {
    if (!m_x->display)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    ::Display *d = m_x->display;
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        readEvents();
        pollfd server{ConnectionNumber(d), POLLIN, 0};
        ::poll(&server, 1, int(std::min<qint64>(LookAgainMs, deadline.remainingTime())));
    }
}

// Other events are thrown away; the selection answers and requests are kept for Selection and
// AskedFor to take.
void XDriver::readEvents() {
    ::Display *d = m_x->display;
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == SelectionNotify)
            m_x->answers.push_back(event.xselection);
        else if (event.type == SelectionRequest)
            m_x->asked.push_back(event.xselectionrequest.target);
    }
}

// A 1x1 window of the root, never mapped, serves as requestor and owner of selections; the sync
// makes it exist on the server before its id is used.
XDriver::WindowId XDriver::ownWindow() {
    if (!m_x->own) {
        ::Display *d = m_x->display;
        m_x->own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        sync();
    }
    return m_x->own;
}

// _NET_WM_NAME is read as UTF-8, up to 1024 32-bit units; without it the older WM_NAME is read as
// Latin-1. A window with neither has an empty title.
QString XDriver::Title(WindowId window) {
    ::Display *d = m_x->display;
    QString title;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &items, &after, &data) == Success &&
        data && format == 8) {
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
    } else {
        char *name = nullptr;
        if (XFetchName(d, window, &name) && name) {
            title = QString::fromLatin1(name);
            XFree(name);
        }
    }
    if (data)
        XFree(data);
    return title;
}

// Every window of the tree is looked at, frames and children included, so a title can match more
// than one window.
QList<XDriver::WindowId> XDriver::Windows(const QString &title, bool shownOnly) {
    QList<WindowId> found;
    forEachWindow([&](WindowId window) {
        if (Title(window) == title && (!shownOnly || IsShown(window)))
            found << window;
    });
    return found;
}

// A window without _NET_WM_PID reads as pid 0; only titled windows are counted.
QList<XDriver::WindowId> XDriver::WindowsOf(qint64 pid, bool shownOnly) {
    QList<WindowId> found;
    forEachWindow([&](WindowId window) {
        if (Property(window, "_NET_WM_PID").value(0) == quint32(pid) && !Title(window).isEmpty() &&
            (!shownOnly || IsShown(window)))
            found << window;
    });
    return found;
}

// Depth first: each window is visited before its children, and siblings come in the server's
// stacking order, bottom first. A window gone before its query is skipped with its subtree.
void XDriver::forEachWindow(const std::function<void(WindowId)> &visit) {
    ::Display *d = m_x->display;
    if (!d)
        return;
    const std::function<void(Window)> below = [&](Window parent) {
        Window root = 0, up = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, parent, &root, &up, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            visit(children[i]);
            below(children[i]);
        }
        if (children)
            XFree(children);
    };
    below(DefaultRootWindow(d));
}

// The shown windows are scanned from the end, so the topmost match that is not `other` wins; the
// wait gives 0 when none came.
XDriver::WindowId XDriver::WaitForWindow(const QString &title, int timeoutMs, WindowId other) {
    WindowId window = 0;
    WaitUntil(
        [&] {
            const QList<WindowId> shown = Windows(title);
            for (auto at = shown.rbegin(); at != shown.rend() && !window; ++at) {
                if (*at != other)
                    window = *at;
            }
            return window != 0;
        },
        timeoutMs);
    return window;
}

bool XDriver::IsShown(WindowId window) {
    XWindowAttributes attributes;
    // IsViewable requires the window and all its ancestors to be mapped; a window that no longer
    // exists fails the query and reads as not shown.
    return XGetWindowAttributes(m_x->display, window, &attributes) && attributes.map_state == IsViewable;
}

QRect XDriver::Geometry(WindowId window) {
    ::Display *d = m_x->display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes))
        return QRect();
    int x = 0, y = 0;
    Window child = 0;
    // The window's origin is translated into root coordinates, so the position is on screen even
    // for a window inside a frame; the border is not included.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

QList<quint32> XDriver::Property(WindowId window, const char *name) {
    QList<quint32> values;
    ::Display *d = m_x->display;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // Up to 4096 items of any type are read; properties not in 32-bit format, or missing, give an
    // empty list.
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 4096, False, AnyPropertyType, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto *longs = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < items; ++i)
            values << quint32(longs[i]);
    }
    if (data)
        XFree(data);
    return values;
}

XDriver::WindowId XDriver::TransientFor(WindowId window) {
    return Property(window, "WM_TRANSIENT_FOR").value(0);
}

QImage XDriver::Picture(WindowId window, QRect area) {
    ::Display *d = m_x->display;
    XWindowAttributes attributes;
    // Windows of depth below 24 are refused and give a null picture.
    if (!d || !XGetWindowAttributes(d, window, &attributes) || attributes.depth < 24)
        return QImage();
    if (area.isNull())
        area = QRect(0, 0, attributes.width, attributes.height);
    // An area reaching outside the window makes the request fail, and the ignored error leaves a
    // null picture.
    XImage *image =
        XGetImage(d, window, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage picture;
    // Only 32 bits per pixel are converted; the copy is needed because the XImage's memory is
    // freed just below.
    if (image->bits_per_pixel == 32)
        picture = QImage(reinterpret_cast<const uchar *>(image->data), image->width, image->height,
                         image->bytes_per_line, QImage::Format_RGB32)
                      .copy();
    XDestroyImage(image);
    return picture;
}

bool XDriver::IsListed(WindowId window) {
    return Property(Root(), "_NET_CLIENT_LIST").contains(quint32(window));
}

QList<XDriver::WindowId> XDriver::StackingOrder() {
    QList<WindowId> order;
    for (const quint32 window : Property(Root(), "_NET_CLIENT_LIST_STACKING"))
        order << window;
    return order;
}

XDriver::WindowId XDriver::ActiveWindow() {
    return Property(Root(), "_NET_ACTIVE_WINDOW").value(0);
}

bool XDriver::Focus(WindowId window) {
    ::Display *d = m_x->display;
    // RevertToParent hands the focus to the parent if the window goes away; the wait reports
    // whether the server moved the focus within 5 seconds.
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    sync();
    return WaitUntil([&] { return hasFocus(d, window); }, FocusMovesWithinMs);
}

namespace {

// A client message asking the window manager to act on a window, as pagers and task bars send them.
void askWindowManager(::Display *d, XDriver::WindowId window, const char *request, std::array<long, 5> data) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(d, request, False);
    message.xclient.format = 32;
    std::copy(data.begin(), data.end(), message.xclient.data.l);
    // Sent to the root with both substructure masks, where an EWMH window manager listens for such
    // requests.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

constexpr long FromPager = 2; // the source a window manager always obeys

} // namespace

void XDriver::MoveFrame(WindowId window, QPoint spot) {
    // North-west gravity, with x and y given.
    askWindowManager(m_x->display, window, "_NET_MOVERESIZE_WINDOW",
                     {1 | (1 << 8) | (1 << 9) | (FromPager << 12), spot.x(), spot.y(), 0, 0});
    sync();
}

void XDriver::AskToClose(WindowId window) {
    // The close request carries the current time and the pager source; whether the window closes
    // is not waited for.
    askWindowManager(m_x->display, window, "_NET_CLOSE_WINDOW", {CurrentTime, FromPager, 0, 0, 0});
    sync();
}

bool XDriver::Activate(WindowId window) {
    ::Display *d = m_x->display;
    askWindowManager(d, window, "_NET_ACTIVE_WINDOW", {FromPager, CurrentTime, 0, 0, 0});
    sync();
    // Both must hold: the window manager names it active and the X server has given it the focus.
    return WaitUntil(
        [&] { return Property(DefaultRootWindow(d), "_NET_ACTIVE_WINDOW").value(0) == window && hasFocus(d, window); },
        FocusMovesWithinMs);
}

bool XDriver::Resize(WindowId window, QSize size, int timeoutMs) {
    // The client area is resized directly, and the wait ends when Size reports the new size within
    // the timeout.
    XResizeWindow(m_x->display, window, unsigned(size.width()), unsigned(size.height()));
    sync();
    return WaitUntil([&] { return Size(window) == size; }, timeoutMs);
}

void XDriver::Key(const QString &key, const QStringList &modifiers) {
    ::Display *d = m_x->display;
    std::vector<unsigned int> held;
    for (const QString &modifier : modifiers) {
        // Only "ctrl" and "alt" are told apart; any other modifier name presses Shift_L.
        const char *name = modifier == u"ctrl" ? "Control_L" : modifier == u"alt" ? "Alt_L" : "Shift_L";
        held.push_back(XKeysymToKeycode(d, XStringToKeysym(name)));
    }
    const unsigned int code = XKeysymToKeycode(d, XStringToKeysym(key.toLatin1().constData()));
    // Modifiers go down in the given order and come up in reverse, around one press and release of
    // the key.
    for (const unsigned int modifier : held)
        m_x->fakeKey(d, modifier, True, CurrentTime);
    m_x->fakeKey(d, code, True, CurrentTime);
    m_x->fakeKey(d, code, False, CurrentTime);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        m_x->fakeKey(d, *modifier, False, CurrentTime);
    sync();
}

void XDriver::Keys(const QString &combination) {
    // The last part is the key and the rest are modifiers: "ctrl+q" presses q with ctrl, "Return"
    // has none.
    QStringList parts = combination.split(u'+');
    const QString key = parts.takeLast();
    Key(key, parts);
}

void XDriver::Type(const QString &text) {
    ::Display *d = m_x->display;
    const unsigned int shift = XKeysymToKeycode(d, XStringToKeysym("Shift_L"));
    for (const QChar c : text) {
        // Printable ASCII characters are their own key symbols.
        const KeySym symbol = c.unicode();
        const KeyCode code = XKeysymToKeycode(d, symbol);
        // Characters outside printable ASCII, or with no key on the keyboard map, are skipped
        // without a word.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || code == 0)
            continue;
        // When level 0 of the key is not the wanted symbol, Shift is held: 'A' sits on the 'a'
        // key, whose first level gives 'a'.
        const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != symbol;
        if (shifted)
            m_x->fakeKey(d, shift, True, CurrentTime);
        m_x->fakeKey(d, code, True, CurrentTime);
        m_x->fakeKey(d, code, False, CurrentTime);
        if (shifted)
            m_x->fakeKey(d, shift, False, CurrentTime);
    }
    sync();
}

void XDriver::MoveTo(QPoint onScreen) {
    // Screen -1 moves the pointer on its current screen, to root coordinates.
    m_x->fakeMotion(m_x->display, -1, onScreen.x(), onScreen.y(), CurrentTime);
    sync();
}

void XDriver::Click(int clicks) {
    // Each click is a press and release of button 1 with no pause between, so two clicks come as a
    // double click.
    for (int i = 0; i < clicks; ++i) {
        m_x->fakeButton(m_x->display, 1, True, CurrentTime);
        m_x->fakeButton(m_x->display, 1, False, CurrentTime);
    }
    sync();
}

XDriver::WindowId XDriver::OwnerOf(const char *selection) {
    return XGetSelectionOwner(m_x->display, XInternAtom(m_x->display, selection, False));
}

// Asks the selection's owner to put the contents, converted to `target`, into a property of the
// driver's own window, then waits for the matching notification. Gives no value when the display
// is missing or no answer came in time; an empty array when the owner refused or nobody owns the
// selection.
std::optional<QByteArray> XDriver::Selection(const char *selection, const char *target, int timeoutMs) {
    ::Display *d = m_x->display;
    if (!d)
        return std::nullopt;
    const Window requestor = ownWindow();
    const Atom name = XInternAtom(d, selection, False);
    const Atom into = XInternAtom(d, "XDRIVER_SELECTION", False);
    XConvertSelection(d, name, XInternAtom(d, target, False), into, requestor, CurrentTime);
    sync();
    std::optional<XSelectionEvent> answer;
    WaitUntil(
        [&] {
            readEvents();
            // Only an answer for this requestor and this selection is taken; others stay queued
            // for later calls.
            for (auto at = m_x->answers.begin(); at != m_x->answers.end(); ++at) {
                if (at->requestor == requestor && at->selection == name) {
                    answer = *at;
                    m_x->answers.erase(at);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!answer)
        return std::nullopt;
    QByteArray contents;
    if (answer->property == None) // no owner, or nothing in that type
        return contents;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // The property is deleted as it is read, so a later conversion cannot find stale contents; up
    // to 4 MB are read.
    if (XGetWindowProperty(d, requestor, into, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
        // An ATOM list, such as the answer to TARGETS, becomes the atoms' names one per line;
        // 8-bit data comes back as raw bytes and other formats as empty.
        if (type == XA_ATOM && format == 32) {
            // Xlib hands 32-bit items over as longs.
            const auto *atoms = reinterpret_cast<const Atom *>(data);
            QByteArrayList names;
            for (unsigned long i = 0; i < items; ++i) {
                if (char *atomName = XGetAtomName(d, atoms[i])) {
                    names << QByteArray(atomName);
                    XFree(atomName);
                }
            }
            contents = names.join('\n');
        } else if (format == 8) {
            contents = QByteArray(reinterpret_cast<const char *>(data), qsizetype(items));
        }
    }
    if (data)
        XFree(data);
    sync();
    return contents;
}

bool XDriver::OwnSelection(const char *selection) {
    ::Display *d = m_x->display;
    if (!d)
        return false;
    const Atom name = XInternAtom(d, selection, False);
    // Ownership is claimed for the own window and read back, which gives false when the server
    // kept another owner.
    XSetSelectionOwner(d, name, ownWindow(), CurrentTime);
    return XGetSelectionOwner(d, name) == ownWindow();
}

bool XDriver::AskedFor(const char *target) {
    ::Display *d = m_x->display;
    if (!d)
        return false;
    // The round trip brings every request the server sent before it into the queue, so recent
    // requests are seen.
    sync();
    readEvents();
    // All recorded requests for this target are removed, so each is reported only once.
    return std::erase(m_x->asked, XInternAtom(d, target, False)) > 0;
}

QImage XDriver::TopPopup() {
    ::Display *d = m_x->display;
    Window root = 0, up = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!d || !XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &count))
        return QImage();
    QImage picture;
    // XQueryTree lists the root's children bottom to top, so walking from the end meets the
    // topmost pop-up first.
    for (int i = int(count) - 1; i >= 0 && picture.isNull(); --i) { // topmost first
        XWindowAttributes attributes;
        // Menus and other pop-ups are override-redirect windows that the window manager leaves
        // alone; the first viewable one that yields a picture is taken.
        if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.override_redirect)
            picture = Picture(children[i]);
    }
    if (children)
        XFree(children);
    return picture;
}

QString XDriver::Describe() {
    ::Display *d = m_x->display;
    if (!d)
        return m_problem;
    QStringList shown;
    forEachWindow([&](WindowId window) {
        const QString title = Title(window);
        if (title.isEmpty() || !IsShown(window))
            return;
        const QRect at = Geometry(window);
        // Each shown titled window is listed as id, title and geometry as width x height + x + y,
        // in screen coordinates.
        shown << QStringLiteral("%1 \"%2\" %3x%4+%5+%6")
                     .arg(window)
                     .arg(title)
                     .arg(at.width())
                     .arg(at.height())
                     .arg(at.x())
                     .arg(at.y());
    });
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return QStringLiteral("focus %1, active %2, popup %3; shown: %4")
        .arg(focus)
        .arg(Property(DefaultRootWindow(d), "_NET_ACTIVE_WINDOW").value(0))
        .arg(TopPopup().isNull() ? QStringLiteral("none") : QStringLiteral("open"))
        .arg(shown.join(QStringLiteral("; ")));
}
