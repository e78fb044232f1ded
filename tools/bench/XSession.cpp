#include "XSession.h"

#include <QElapsedTimer>
#include <QStandardPaths>

#include <X11/Xlib.h>

// The clipboard manager, as most desktops run one, on a connection of its own.
struct XSession::Manager {
    ::Display *display = nullptr;
    Window window = 0;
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

    m_driver = std::make_unique<XDriver>(m_display);
    if (!m_driver->Problem().isEmpty()) {
        m_problem = m_driver->Problem();
        return;
    }
    m_manager = new Manager;
    m_manager->display = XOpenDisplay(m_display.toLatin1().constData());
    if (!m_manager->display) {
        m_problem = QStringLiteral("cannot connect to ") + m_display;
        return;
    }
    ::Display *d = m_manager->display;
    m_manager->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    m_manager->saveTargets = XInternAtom(d, "SAVE_TARGETS", False);
    const Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
    XSetSelectionOwner(d, manager, m_manager->window, CurrentTime);
    if (XGetSelectionOwner(d, manager) != m_manager->window)
        m_problem = QStringLiteral("cannot run a clipboard manager");
}

XSession::~XSession() {
    if (m_manager) {
        if (m_manager->display)
            XCloseDisplay(m_manager->display);
        delete m_manager;
    }
    m_driver.reset();
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

bool XSession::ManagerAskedToKeep() {
    bool asked = false;
    ::Display *d = m_manager->display;
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == SelectionRequest && event.xselectionrequest.target == m_manager->saveTargets)
            asked = true;
    }
    return asked;
}
