#include "XSession.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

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

} // namespace

struct XSession::Connection {
    ::Display *display = nullptr;
    void *xtest = nullptr;
    FakeKey fakeKey = nullptr;
    FakeButton fakeButton = nullptr;
    FakeMotion fakeMotion = nullptr;
    Window manager = 0;
    Atom saveTargets = 0;
};

XSession::XSession() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_problem = QStringLiteral("needs Xvfb");
        return;
    }
    // Xvfb picks a free display and writes its number to the given descriptor.
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start();
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.contains('\n') && waited.elapsed() < 20000 && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_problem = QStringLiteral("Xvfb did not start");
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    XSetErrorHandler(ignoreErrors);
    m_x = new Connection;
    m_x->display = XOpenDisplay(m_display.toLatin1().constData());
    m_x->xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (m_x->xtest) {
        m_x->fakeKey = reinterpret_cast<FakeKey>(dlsym(m_x->xtest, "XTestFakeKeyEvent"));
        m_x->fakeButton = reinterpret_cast<FakeButton>(dlsym(m_x->xtest, "XTestFakeButtonEvent"));
        m_x->fakeMotion = reinterpret_cast<FakeMotion>(dlsym(m_x->xtest, "XTestFakeMotionEvent"));
    }
    if (!m_x->display) {
        m_problem = QStringLiteral("cannot connect to ") + m_display;
        return;
    }
    if (!m_x->fakeKey || !m_x->fakeButton || !m_x->fakeMotion) {
        m_problem = QStringLiteral("needs the XTest library (libxtst6)");
        return;
    }

    // The clipboard manager, as most desktops run one.
    ::Display *d = m_x->display;
    m_x->manager = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    m_x->saveTargets = XInternAtom(d, "SAVE_TARGETS", False);
    const Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
    XSetSelectionOwner(d, manager, m_x->manager, CurrentTime);
    if (XGetSelectionOwner(d, manager) != m_x->manager)
        m_problem = QStringLiteral("cannot run a clipboard manager");
}

XSession::~XSession() {
    if (m_x) {
        if (m_x->display)
            XCloseDisplay(m_x->display);
        if (m_x->xtest)
            dlclose(m_x->xtest);
        delete m_x;
    }
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

void XSession::sync() {
    XSync(m_x->display, False);
}

XSession::WindowId XSession::WaitForWindow(const QString &title, int timeoutMs) {
    ::Display *d = m_x->display;
    QElapsedTimer waited;
    waited.start();
    do {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        WindowId found = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                char *name = nullptr;
                if (XFetchName(d, children[i], &name) && name) {
                    if (QString::fromLatin1(name) == title && IsShown(children[i]))
                        found = children[i];
                    XFree(name);
                }
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        QThread::msleep(20);
    } while (waited.elapsed() < timeoutMs);
    return 0;
}

bool XSession::IsShown(WindowId window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_x->display, window, &attributes) && attributes.map_state == IsViewable;
}

QPoint XSession::TopLeft(WindowId window) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_x->display, window, DefaultRootWindow(m_x->display), 0, 0, &x, &y, &child);
    return QPoint(x, y);
}

QSize XSession::Size(WindowId window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_x->display, window, &attributes))
        return QSize();
    return QSize(attributes.width, attributes.height);
}

void XSession::Focus(WindowId window) {
    XSetInputFocus(m_x->display, window, RevertToPointerRoot, CurrentTime);
    sync();
    QThread::msleep(100); // the program takes the focus in its own time
}

void XSession::Key(const QString &key, const QStringList &modifiers) {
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
    sync();
    m_x->fakeKey(d, code, False, CurrentTime);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        m_x->fakeKey(d, *modifier, False, CurrentTime);
    sync();
}

void XSession::Type(const QString &text) {
    for (const QChar c : text)
        Key(QString(c));
}

void XSession::MoveTo(WindowId window, QPoint spot) {
    const QPoint at = TopLeft(window) + spot;
    m_x->fakeMotion(m_x->display, -1, at.x(), at.y(), CurrentTime);
    sync();
    QThread::msleep(50);
}

void XSession::Click(int clicks) {
    for (int i = 0; i < clicks; ++i) {
        m_x->fakeButton(m_x->display, 1, True, CurrentTime);
        sync();
        m_x->fakeButton(m_x->display, 1, False, CurrentTime);
        sync();
        if (i + 1 < clicks)
            QThread::msleep(60);
    }
}

XSession::WindowId XSession::OwnerOf(const char *selection) {
    return XGetSelectionOwner(m_x->display, XInternAtom(m_x->display, selection, False));
}

bool XSession::ManagerAskedToKeep() {
    bool asked = false;
    while (XPending(m_x->display)) {
        XEvent event;
        XNextEvent(m_x->display, &event);
        if (event.type == SelectionRequest && event.xselectionrequest.target == m_x->saveTargets)
            asked = true;
    }
    return asked;
}
