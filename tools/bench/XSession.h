#pragma once

#include "XDriver.h"

#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

// A private X server (Xvfb) with a clipboard manager on it, and a user's keyboard and mouse there
// (XDriver): the real program's windows are driven as a user drives them, and an input is sent the
// moment it is asked for, with no input tool to start first.
class XSession {
public:
    using WindowId = XDriver::WindowId;

    XSession();
    ~XSession();

    // Why the session could not start, or "" when it runs.
    QString Problem() const { return m_problem; }
    // The DISPLAY value of the server.
    QString Display() const { return m_display; }
    // The keyboard and mouse.
    XDriver &x() { return *m_driver; }

    // The shown top-level window of exactly this title, waited for; 0 when none comes in time.
    WindowId WaitForWindow(const QString &title, int timeoutMs = 30000) {
        return m_driver->WaitForWindow(title, timeoutMs);
    }
    bool IsShown(WindowId window) { return m_driver->IsShown(window); }
    QSize Size(WindowId window) { return m_driver->Size(window); }
    void Focus(WindowId window) { m_driver->Focus(window); }
    // A key by its X name ("Return", "q", "F4"), with modifiers ("ctrl", "alt", "shift").
    void Key(const QString &key, const QStringList &modifiers = {}) { m_driver->Key(key, modifiers); }
    void Type(const QString &text) { m_driver->Type(text); }
    void MoveTo(WindowId window, QPoint spot) { m_driver->MoveTo(window, spot); }
    void Click(int clicks = 1) { m_driver->Click(clicks); }
    void ClickAt(WindowId window, QPoint spot, int clicks = 1) { m_driver->ClickAt(window, spot, clicks); }
    WindowId OwnerOf(const char *selection) { return m_driver->OwnerOf(selection); }

    // Whether a program has asked the clipboard manager to keep a selection's contents since the
    // last call. The manager never answers: a program that asks waits its own full timeout.
    bool ManagerAskedToKeep();

private:
    QProcess m_server;
    QString m_display;
    QString m_problem;
    std::unique_ptr<XDriver> m_driver;
    std::unique_ptr<XDriver> m_manager;
};
