// What the real program leaves on the X server's clipboard and primary selection, and how promptly it
// ends, driven through the keyboard and mouse in an X server of its own.
#include "support/ClipboardManager.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

using namespace testing;

namespace {

// Where the generator's controls sit, from its top left corner.
const QPoint GeneratedPassword(26 + 60, 193 + 11);
const QPoint SaveToClipboard(26 + 75, 237 + 10);
const QPoint CloseGenerator(318 + 40, 237 + 10);

// The login window's Quit button, from the window's top left corner: its contents (476 pixels
// high) sit under its menu bar.
QPoint loginQuit(const QString &window) {
    return QPoint(730 + 32, XDesktop::ClientGeometry(window).height() - 476 + 414 + 15);
}

} // namespace

class SelectionsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void passwordsOnTheClipboardCarryTheManagerHint();
    void lockScreenEmptiesThePrimarySelection();
    void quitEndsPromptlyAndHandsNothingOn_data();
    void quitEndsPromptlyAndHandsNothingOn();

private:
    // `preload`: a library to load into the program before its own.
    void startAndLogIn(const char *preload = nullptr);
    // The generator's password on the clipboard and, selected in its field, in the primary selection.
    QString ownClipboardAndSelection();
    void endProgram();

    QProcess m_program;
    QString m_main;
};

void SelectionsTest::initTestCase() {
    const QString unavailable = XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
}

void SelectionsTest::startAndLogIn(const char *preload) {
    // No tips window after the login: nothing to close before the test's own steps.
    QDir().mkpath(QFileInfo(h->prefsFile()).path());
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write("0\n1101\n634\n13\n");
    prefs.close();

    QProcessEnvironment extra;
    if (preload) {
        extra.insert(QStringLiteral("LD_PRELOAD"), QString::fromLocal8Bit(preload));
        // A sanitizer build wants its own runtime first; this one stands in for a system call only.
        extra.insert(QStringLiteral("ASAN_OPTIONS"),
                     XDesktop::SanitizerOptionsWith(QStringLiteral("verify_asan_link_order=0")));
    }
    QVERIFY(XDesktop::StartProgram(m_program, h->home(), extra));

    QElapsedTimer waiting;
    waiting.start();
    const QString login = XDesktop::WaitForWindow(QStringLiteral("Tessary Login Screen"));
    // What went wrong, when the program never showed its login window.
    QVERIFY2(!login.isEmpty(),
             qPrintable(QStringLiteral("none after %1 ms; %2; X server: %3; the program's output: %4")
                            .arg(waiting.elapsed())
                            .arg(m_program.state() == QProcess::NotRunning
                                     ? QStringLiteral("the program ended with code %1").arg(m_program.exitCode())
                                     : QStringLiteral("the program runs"),
                                 XDesktop::Unavailable().isEmpty() ? QStringLiteral("there") : XDesktop::Unavailable(),
                                 QString::fromLocal8Bit(m_program.readAllStandardError().right(3000)))));
    m_main = XDesktop::LogIn(login, QStringLiteral("5079"));
    QVERIFY(!m_main.isEmpty());
}

QString SelectionsTest::ownClipboardAndSelection() {
    XDesktop::Focus(m_main);
    XDesktop::Key(QStringLiteral("ctrl+p"));
    const QString generator = XDesktop::WaitForWindow(QStringLiteral("Password Generator"));
    if (generator.isEmpty())
        return QString();
    XDesktop::Focus(generator);
    XDesktop::Key(QStringLiteral("Return")); // Generate is the default button
    XDesktop::Click(generator, SaveToClipboard);
    XDesktop::Click(generator, GeneratedPassword, 2); // a double-click selects the password
    // Closed, it leaves both behind: Qt keeps what was copied and selected.
    XDesktop::Click(generator, CloseGenerator);
    if (!XDesktop::WaitUntilGone(QStringLiteral("Password Generator")))
        return QString();
    const QString password = XDesktop::Selection(QStringLiteral("primary"));
    return password.size() == 12 && XDesktop::Selection(QStringLiteral("clipboard")) == password ? password : QString();
}

void SelectionsTest::endProgram() {
    if (m_program.state() == QProcess::NotRunning)
        return;
    m_program.kill();
    m_program.waitForFinished();
}

void SelectionsTest::passwordsOnTheClipboardCarryTheManagerHint() {
    const auto ending = qScopeGuard([this] { endProgram(); });
    startAndLogIn();
    const auto hint = [] {
        return XDesktop::Selection(QStringLiteral("clipboard"), QStringLiteral("x-kde-passwordManagerHint"));
    };

    // The tick of a password entry window.
    XDesktop::Click(m_main, XDesktop::MainWindowSpots::New);
    const QString editor = XDesktop::WaitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    XDesktop::Focus(editor);
    for (int field = 1; field < 4; ++field)
        XDesktop::Key(QStringLiteral("Tab"));
    XDesktop::Type(QStringLiteral("s3cret-pw"));
    XDesktop::Click(editor, XDesktop::ClipboardTick);
    QTRY_COMPARE_WITH_TIMEOUT(XDesktop::Selection(QStringLiteral("clipboard")), QStringLiteral("s3cret-pw"),
                              XDesktop::ProgramAnswersWithinMs);
    QVERIFY(XDesktop::Selection(QStringLiteral("clipboard"), QStringLiteral("TARGETS"))
                .split(u'\n')
                .contains(QStringLiteral("x-kde-passwordManagerHint")));
    QCOMPARE(hint(), QStringLiteral("secret"));

    // The generator's Save to Clipboard.
    const QString generated = ownClipboardAndSelection();
    QVERIFY(!generated.isEmpty());
    QCOMPARE(hint(), QStringLiteral("secret"));
}

void SelectionsTest::lockScreenEmptiesThePrimarySelection() {
    const auto ending = qScopeGuard([this] { endProgram(); });
    startAndLogIn();
    QVERIFY(!ownClipboardAndSelection().isEmpty());

    XDesktop::Focus(m_main);
    XDesktop::Key(QStringLiteral("ctrl+l"));
    const QString login = XDesktop::WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    // Nothing to paste with a middle click behind the login window, nor with Ctrl+V.
    QCOMPARE(XDesktop::Selection(QStringLiteral("primary")), QString());
    QCOMPARE(XDesktop::Selection(QStringLiteral("clipboard")), QString());
}

void SelectionsTest::quitEndsPromptlyAndHandsNothingOn_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("toolbar Quit") << "toolbar";
    QTest::newRow("File > Quit") << "menu";
    QTest::newRow("Ctrl+Q") << "ctrl+q";
    QTest::newRow("Lock Screen, then the login window's Quit") << "login";
    QTest::newRow("Ctrl+Q after an update check whose name lookup hangs") << "update";
}

void SelectionsTest::quitEndsPromptlyAndHandsNothingOn() {
    QFETCH(QString, path);
    const auto ending = qScopeGuard([this] { endProgram(); });
    ClipboardManager manager;
    QVERIFY2(manager.ready(), qPrintable(manager.problem()));
    startAndLogIn(path == u"update" ? HANGING_LOOKUP : nullptr);
    QVERIFY(!ownClipboardAndSelection().isEmpty());
    QVERIFY(QFile::remove(h->prefsFile())); // loaded at the start; Quit must write it again
    if (path == u"update") {
        // Commands > Check For Update: from File two menus to the right, then its last item.
        XDesktop::Focus(m_main);
        XDesktop::Key(QStringLiteral("alt+f"));
        for (const char *key : {"Right", "Right", "Up", "Return"})
            XDesktop::Key(QString::fromLatin1(key));
        const QString failed = XDesktop::WaitForWindow(QStringLiteral(" "));
        QVERIFY(!failed.isEmpty());
        XDesktop::Focus(failed);
        XDesktop::Key(QStringLiteral("Return"));
        QVERIFY(XDesktop::WaitUntilGone(QStringLiteral(" ")));
    }

    QElapsedTimer quitting;
    XDesktop::Focus(m_main);
    if (path == u"toolbar") {
        quitting.start();
        XDesktop::Click(m_main, XDesktop::MainWindowSpots::Quit);
    } else if (path == u"menu") {
        XDesktop::Key(QStringLiteral("alt+f")); // opens File with its Quit item active
        quitting.start();
        XDesktop::Key(QStringLiteral("Return"));
    } else if (path == u"ctrl+q" || path == u"update") {
        quitting.start();
        XDesktop::Key(QStringLiteral("ctrl+q"));
    } else {
        XDesktop::Key(QStringLiteral("ctrl+l"));
        const QString login = XDesktop::WaitForWindow(QStringLiteral("Tessary Login Screen"));
        QVERIFY(!login.isEmpty());
        quitting.start();
        XDesktop::Click(login, loginQuit(login));
    }
    QVERIFY(m_program.waitForFinished(XDesktop::ProgramAnswersWithinMs));
    const qint64 elapsed = quitting.elapsed();
    qInfo("ended %lld ms after the quit", elapsed);

    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QCOMPARE(prefs.readAll(), QByteArray("0\n1101\n634\n13\n"));
    // A selection still owned at the end is handed to the manager, and the program waits for it.
    QVERIFY(!manager.askedToKeep());
    QVERIFY2(elapsed < XDesktop::ProgramEndsWithinMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

TESSARY_TEST_MAIN(SelectionsTest)
#include "tst_selections.moc"
