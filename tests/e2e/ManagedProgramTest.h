#pragma once

#include "support/TestCase.h"

#include <QProcess>

namespace testing {

// Base of the tests that drive the real program under a window manager of their own, in the X
// server the test runs in; whatever is still running at the end is stopped.
class ManagedProgramTest : public TestCase {
    Q_OBJECT
protected:
    // Starts the program afresh; one left behind by a test that failed is ended first.
    void startProgram();
    // Waits for the program to end by itself, with code 0.
    void stopProgram();
    // Logs in at the login window shown; the main window's id, or "" when none opened (and then
    // what the screen shows is logged).
    QString logIn(const QString &password = QStringLiteral("5079"));
    // Logs in and closes the tips window that opens then.
    QString logInPastTips();

    QProcess m_program;

private slots:
    void initTestCase();
    void cleanupTestCase();

private:
    QProcess m_manager;
};

} // namespace testing
