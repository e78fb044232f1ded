#include "ManagedProgramTest.h"

#include "support/XDesktop.h"

namespace testing {

namespace {

void end(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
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
        m_manager.terminate();
        m_manager.waitForFinished(5000);
    }
}

void ManagedProgramTest::startProgram() {
    end(m_program);
    QVERIFY(XDesktop::StartProgram(m_program, h->home()));
}

void ManagedProgramTest::stopProgram() {
    QVERIFY(m_program.waitForFinished(XDesktop::ProgramAnswersWithinMs));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    // A sanitizer build says why it ended otherwise.
    QVERIFY2(m_program.exitCode() == 0, m_program.readAllStandardError().right(6000).constData());
}

} // namespace testing
