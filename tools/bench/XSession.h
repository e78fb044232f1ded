#pragma once

#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// A private X server (Xvfb) with a clipboard manager on it, and a user's keyboard and mouse there
// (the XTest extension): the real program's windows are driven as a user drives them, and an input
// is sent the moment it is asked for, with no input tool to start first.
class XSession {
public:
    using WindowId = unsigned long;

    XSession();
    ~XSession();

    // Why the session could not start, or "" when it runs.
    QString Problem() const { return m_problem; }
    // The DISPLAY value of the server.
    QString Display() const { return m_display; }

    // The shown top-level window of exactly this title, waited for; 0 when none comes in time.
    WindowId WaitForWindow(const QString &title, int timeoutMs = 30000);
    bool IsShown(WindowId window);
    QPoint TopLeft(WindowId window);
    QSize Size(WindowId window);

    void Focus(WindowId window);
    // A key by its X name ("Return", "q", "F4"), with modifiers ("ctrl", "alt", "shift").
    void Key(const QString &key, const QStringList &modifiers = {});
    void Type(const QString &text);
    void MoveTo(WindowId window, QPoint spot);
    // The left button where the pointer is.
    void Click(int clicks = 1);
    void ClickAt(WindowId window, QPoint spot, int clicks = 1) {
        MoveTo(window, spot);
        Click(clicks);
    }

    // The window that owns a selection ("CLIPBOARD", "PRIMARY"), or 0 for none.
    WindowId OwnerOf(const char *selection);

    // Whether a program has asked the clipboard manager to keep a selection's contents since the
    // last call. The manager never answers: a program that asks waits its own full timeout.
    bool ManagerAskedToKeep();

private:
    void sync();

    QProcess m_server;
    QString m_display;
    QString m_problem;
    struct Connection;
    Connection *m_x = nullptr;
};
