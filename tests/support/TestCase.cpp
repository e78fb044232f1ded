/*
 * Gives each test function a fresh Harness and fails it on whatever the harness reports left over;
 * runTests prepares the platform, runtime folder and App first.
 */
#include "TestCase.h"

#include "app/App.h"
#include "mainwindow/MainMenuBar.h"

#include <QFile>
#include <QTemporaryDir>

namespace testing {

void TestCase::init() {
    h = std::make_unique<Harness>();
}

// Windows close before leftovers are read so what they left counts; the harness goes before QFAIL,
// which returns at once.
void TestCase::cleanup() {
    Harness::closeAllWindows();
    const QString problems = h->leftovers();
    h.reset();
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems));
}

int runTests(QObject *tests, int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; one per test process keeps the output quiet.
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    App app(argc, argv);
    app.SetMenuBar(MainMenuBar::Instance());
    return QTest::qExec(tests, argc, argv);
}

} // namespace testing
