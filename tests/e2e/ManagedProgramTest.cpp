/*
 * Drives the real program for end-to-end tests under a window manager that this class starts
 * itself. initTestCase skips the whole test case, giving the reason, when the X display is
 * unusable or the manager cannot be started, and otherwise keeps the manager in m_manager.
 * startProgram ends any earlier program and starts a new one with the fixture's home. stopProgram
 * expects the program to exit by itself, normally and with code 0. logIn and logInPastTips find
 * windows by title, type the password and get past the tips window. cleanupTestCase ends whatever
 * is still running.
 */
#include "ManagedProgramTest.h"

#include "support/XDesktop.h"

namespace testing {

namespace {

void end(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    // The kill is followed by a wait so the QProcess is not left running when it is started again
    // or destroyed.
    process.kill();
    process.waitForFinished();
}

} // namespace

void ManagedProgramTest::initTestCase() {
    QString unavailable = XDesktop::Unavailable();
    if (unavailable.isEmpty())
        unavailable = XDesktop::StartWindowManager(m_manager);
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
}

void ManagedProgramTest::cleanupTestCase() {
    end(m_program);
    if (m_manager.state() != QProcess::NotRunning) {
        // Termination lets the window manager exit by itself, and the wait gives it at most 5 s.
        m_manager.terminate();
        m_manager.waitForFinished(5000);
    }
}

void ManagedProgramTest::startProgram() {
    end(m_program);
    QVERIFY(XDesktop::StartProgram(m_program, h->home()));
}

void ManagedProgramTest::stopProgram() {
    // If the program has not ended in time, the message describes what the screen shows.
    QVERIFY2(m_program.waitForFinished(XDesktop::ProgramAnswersWithinMs), qPrintable(XDesktop::Describe()));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    // A sanitizer build says why it ended otherwise.
    QVERIFY2(m_program.exitCode() == 0, m_program.readAllStandardError().right(6000).constData());
}

QString ManagedProgramTest::logIn(const QString &password) {
    using namespace XDesktop;
    const QString login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    if (login.isEmpty()) {
        qWarning("no login window: %s", qPrintable(Describe()));
        return QString();
    }
    Activate(login);
    Type(password);
    Key(QStringLiteral("Return"));
    const QString main = WaitForWindow(QStringLiteral("Tessary"));
    if (main.isEmpty())
        qWarning("no main window after the login: %s", qPrintable(Describe()));
    return main;
}

QString ManagedProgramTest::logInPastTips() {
    using namespace XDesktop;
    const QString main = logIn();
    // When no main window opened, the empty id is returned at once, without waiting for the tips
    // window.
    if (main.isEmpty())
        return main;
    const QString tips = WaitForWindow(QStringLiteral("Tips Of The Day"));
    // The tips window is optional here: if none appears within the wait, the main window's id is
    // still returned.
    if (!tips.isEmpty()) {
        Activate(tips);
        Key(QStringLiteral("Return")); // Close is its default button
        if (!WaitUntilGone(QStringLiteral("Tips Of The Day")))
            qWarning("the tips window stayed: %s", qPrintable(Describe()));
    }
    return main;
}

} // namespace testing
