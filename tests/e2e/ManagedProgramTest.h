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

    QProcess m_program;

private slots:
    void initTestCase();
    void cleanupTestCase();

private:
    QProcess m_manager;
};

} // namespace testing
