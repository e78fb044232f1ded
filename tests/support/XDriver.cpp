#include "XDriver.h"

#include <QDeadlineTimer>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>

#include <vector>

namespace {

// Debian ships the XTest library (with xdotool) but not its header.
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

bool hasFocus(Display *d, XDriver::WindowId window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == window;
}

// How long the server and the window manager may take to move the focus.
const int FocusMovesWithinMs = 5000;

} // namespace

struct XDriver::Connection {
    ::Display *display = nullptr;
    void *xtest = nullptr;
    FakeKey fakeKey = nullptr;
    FakeButton fakeButton = nullptr;
    FakeMotion fakeMotion = nullptr;
};

XDriver::XDriver(const QString &display) : m_x(new Connection) {
    XSetErrorHandler(ignoreErrors);
    const QByteArray name = display.toLocal8Bit();
    m_x->display = XOpenDisplay(display.isEmpty() ? nullptr : name.constData());
    if (!m_x->display) {
        m_problem = QStringLiteral("cannot connect to the X server ") + display;
        return;
    }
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
    sync();
}

XDriver::~XDriver() {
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
        // What the server has reported so far is only a reason to look again.
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
        }
        pollfd server{ConnectionNumber(d), POLLIN, 0};
        ::poll(&server, 1, int(std::min<qint64>(LookAgainMs, deadline.remainingTime())));
    }
}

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

QList<XDriver::WindowId> XDriver::Windows(const QString &title, bool shownOnly) {
    QList<WindowId> found;
    forEachWindow([&](WindowId window) {
        if (Title(window) == title && (!shownOnly || IsShown(window)))
            found << window;
    });
    return found;
}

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
    return XGetWindowAttributes(m_x->display, window, &attributes) && attributes.map_state == IsViewable;
}

QRect XDriver::Geometry(WindowId window) {
    ::Display *d = m_x->display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes))
        return QRect();
    int x = 0, y = 0;
    Window child = 0;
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
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 64, False, AnyPropertyType, &type, &format,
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

bool XDriver::Focus(WindowId window) {
    ::Display *d = m_x->display;
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    sync();
    return WaitUntil([&] { return hasFocus(d, window); }, FocusMovesWithinMs);
}

bool XDriver::Activate(WindowId window) {
    ::Display *d = m_x->display;
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = active;
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2; // asked for by a pager, which the window manager always obeys
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    sync();
    return WaitUntil(
        [&] { return Property(DefaultRootWindow(d), "_NET_ACTIVE_WINDOW").value(0) == window && hasFocus(d, window); },
        FocusMovesWithinMs);
}

void XDriver::Key(const QString &key, const QStringList &modifiers) {
    ::Display *d = m_x->display;
    std::vector<unsigned int> held;
    for (const QString &modifier : modifiers) {
        const char *name = modifier == u"ctrl" ? "Control_L" : modifier == u"alt" ? "Alt_L" : "Shift_L";
        held.push_back(XKeysymToKeycode(d, XStringToKeysym(name)));
    }
    const unsigned int code = XKeysymToKeycode(d, XStringToKeysym(key.toLatin1().constData()));
    for (const unsigned int modifier : held)
        m_x->fakeKey(d, modifier, True, CurrentTime);
    m_x->fakeKey(d, code, True, CurrentTime);
    m_x->fakeKey(d, code, False, CurrentTime);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        m_x->fakeKey(d, *modifier, False, CurrentTime);
    sync();
}

void XDriver::Keys(const QString &combination) {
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
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || code == 0)
            continue;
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
    m_x->fakeMotion(m_x->display, -1, onScreen.x(), onScreen.y(), CurrentTime);
    sync();
}

void XDriver::Click(int clicks) {
    for (int i = 0; i < clicks; ++i) {
        m_x->fakeButton(m_x->display, 1, True, CurrentTime);
        m_x->fakeButton(m_x->display, 1, False, CurrentTime);
    }
    sync();
}

XDriver::WindowId XDriver::OwnerOf(const char *selection) {
    return XGetSelectionOwner(m_x->display, XInternAtom(m_x->display, selection, False));
}

QImage XDriver::TopPopup() {
    ::Display *d = m_x->display;
    Window root = 0, up = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!d || !XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &count))
        return QImage();
    QImage picture;
    for (int i = int(count) - 1; i >= 0 && picture.isNull(); --i) { // topmost first
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable ||
            !attributes.override_redirect || attributes.depth < 24)
            continue;
        XImage *image = XGetImage(d, children[i], 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (!image)
            continue;
        if (image->bits_per_pixel == 32)
            picture = QImage(reinterpret_cast<const uchar *>(image->data), image->width, image->height,
                             image->bytes_per_line, QImage::Format_RGB32)
                          .copy();
        XDestroyImage(image);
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
