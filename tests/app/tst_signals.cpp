// A logout (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT) end the real program as its own
// Quit does: preferences written, selections handed to nobody, exit code 0. The program runs in an X
// server of its own with a clipboard manager, which a program that ends owning a selection asks to
// keep it.
#include "support/ClipboardManager.h"
#include "support/LoopbackServer.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <chrono>
#include <csignal>
#include <future>

using namespace testing;

namespace {

const QByteArray Prefs = "0\n1101\n634\n13\n";
const int PrefsHeight = 634;
// What the test makes of them: the main window's contents 1200 by 700, the lists' text 16 points.
const QByteArray ChangedPrefs = "0\n1200\n700\n16\n";
const QSize ChangedSize(1200, 700);
// The text-size button "16", from the main window's left and bottom edges.
const int SixteenPointsLeft = 242;
const int TextSizeButtonsAboveBottom = 30;
const QPoint ExportCsvButton(571, 45);

// Where the generator's controls sit, from its top left corner.
const QPoint GeneratedPassword(26 + 60, 193 + 11);
const QPoint SaveToClipboard(26 + 75, 237 + 10);
const QPoint CloseGenerator(318 + 40, 237 + 10);

const QString LoginTitle = QStringLiteral("Tessary Login Screen");
const QString MessageTitle = QStringLiteral(" ");

// The signals of a process as /proc shows them: "SigIgn" (ignored) or "SigCgt" (caught).
quint64 signalMask(qint64 pid, const QByteArray &kind) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(kind + ':'))
            return line.mid(kind.size() + 1).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

bool inMask(quint64 mask, int signal) {
    return mask & (quint64(1) << (signal - 1));
}

} // namespace

class SignalsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void endSignalsQuitAsTheUserDoes_data();
    void endSignalsQuitAsTheUserDoes();
    void interruptIgnoredAtStartStaysIgnored();

private:
    void writePrefs();
    // Starts the program, logs in and leaves the main window in m_main.
    void startAndLogIn(const QProcessEnvironment &extra = {});
    // Changes the main window's size and text size, and leaves a password on the clipboard and in the
    // primary selection.
    void changeSizesAndOwnSelections();
    void endProgram();

    QProcess m_program;
    QString m_main;
};

void SignalsTest::initTestCase() {
    if (const QString why = XDesktop::Unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

void SignalsTest::writePrefs() {
    // No tips window after the login.
    QDir().mkpath(QFileInfo(h->prefsFile()).path());
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write(Prefs);
}

void SignalsTest::startAndLogIn(const QProcessEnvironment &extra) {
    writePrefs();
    QVERIFY(XDesktop::StartProgram(m_program, h->home(), extra));
    const QString login = XDesktop::WaitForWindow(LoginTitle);
    QVERIFY(!login.isEmpty());
    m_main = XDesktop::LogIn(login, QStringLiteral("5079"));
    QVERIFY(!m_main.isEmpty());
}

void SignalsTest::changeSizesAndOwnSelections() {
    // The window system resizes the window, as a user's drag would through a window manager.
    const int chrome = XDesktop::ClientGeometry(m_main).height() - PrefsHeight; // menu bar and toolbar
    const QSize window(ChangedSize.width(), ChangedSize.height() + chrome);
    QVERIFY2(XDesktop::Resize(m_main, window), qPrintable(XDesktop::Describe()));
    XDesktop::Click(m_main, QPoint(SixteenPointsLeft, window.height() - TextSizeButtonsAboveBottom));

    // The program handles input in order: once the generator's password is on the clipboard, the
    // resize and the click have been handled too.
    XDesktop::Focus(m_main);
    XDesktop::Key(QStringLiteral("ctrl+p"));
    const QString generator = XDesktop::WaitForWindow(QStringLiteral("Password Generator"));
    QVERIFY(!generator.isEmpty());
    XDesktop::Focus(generator);
    XDesktop::Key(QStringLiteral("Return")); // Generate is the default button
    XDesktop::Click(generator, SaveToClipboard);
    XDesktop::Click(generator, GeneratedPassword, 2); // a double-click selects the password
    XDesktop::Click(generator, CloseGenerator);
    QVERIFY(XDesktop::WaitUntilGone(QStringLiteral("Password Generator")));
    const QString password = XDesktop::Selection(QStringLiteral("primary"));
    QCOMPARE(password.size(), 12);
    QCOMPARE(XDesktop::Selection(QStringLiteral("clipboard")), password);
}

void SignalsTest::endProgram() {
    if (m_program.state() == QProcess::NotRunning)
        return;
    m_program.kill();
    m_program.waitForFinished();
}

void SignalsTest::endSignalsQuitAsTheUserDoes_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("state"); // what the program shows when the signal comes
    QTest::newRow("SIGTERM") << SIGTERM << "main window";
    QTest::newRow("SIGHUP") << SIGHUP << "main window";
    QTest::newRow("SIGINT") << SIGINT << "main window";
    QTest::newRow("SIGTERM at the login window") << SIGTERM << "login window";
    QTest::newRow("SIGHUP with a question open") << SIGHUP << "question";
    QTest::newRow("SIGTERM while the update check waits") << SIGTERM << "update check";
}

void SignalsTest::endSignalsQuitAsTheUserDoes() {
    QFETCH(int, signal);
    QFETCH(QString, state);
    const auto ending = qScopeGuard([this] { endProgram(); });
    ClipboardManager manager;
    QVERIFY2(manager.ready(), qPrintable(manager.problem()));

    // A proxy that takes the update check's question and never answers it.
    std::promise<void> asked;
    std::atomic<bool> told{false};
    LoopbackServer proxy([&asked, &told](LoopbackServer &server, int) {
        if (!told.exchange(true))
            asked.set_value();
        server.Pause(XDesktop::ProgramAnswersWithinMs);
    });
    QProcessEnvironment extra;
    for (const char *name : {"http_proxy", "https_proxy"})
        extra.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()));
    for (const char *name : {"no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY", "HTTP_PROXY", "HTTPS_PROXY"})
        extra.insert(QString::fromLatin1(name), QString());

    startAndLogIn(extra);
    if (QTest::currentTestFailed())
        return;
    changeSizesAndOwnSelections();
    if (QTest::currentTestFailed())
        return;
    if (state == u"login window") {
        XDesktop::Focus(m_main);
        XDesktop::Key(QStringLiteral("ctrl+l"));
        QVERIFY(!XDesktop::WaitForWindow(LoginTitle).isEmpty());
    } else if (state == u"question") {
        XDesktop::Click(m_main, ExportCsvButton);
        QVERIFY(!XDesktop::WaitForWindow(MessageTitle).isEmpty());
    } else if (state == u"update check") {
        // Commands > Check For Update: from File two menus to the right, then its last item.
        XDesktop::Focus(m_main);
        XDesktop::Key(QStringLiteral("alt+f"));
        for (const char *key : {"Right", "Right", "Up", "Return"})
            XDesktop::Key(QString::fromLatin1(key));
        QVERIFY(asked.get_future().wait_for(std::chrono::milliseconds(XDesktop::ProgramAnswersWithinMs)) ==
                std::future_status::ready);
    }
    QVERIFY(QFile::remove(h->prefsFile())); // written at the start and by a Lock Screen; the quit writes it again

    QCOMPARE(::kill(pid_t(m_program.processId()), signal), 0);
    QVERIFY(m_program.waitForFinished(XDesktop::ProgramAnswersWithinMs));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QCOMPARE(prefs.readAll(), ChangedPrefs);
    // A selection still owned at the end would have been handed to the manager.
    QVERIFY(!manager.askedToKeep());
}

void SignalsTest::interruptIgnoredAtStartStaysIgnored() {
    const auto ending = qScopeGuard([this] { endProgram(); });
    // As a shell starts a background job.
    m_program.setChildProcessModifier([] { ::signal(SIGINT, SIG_IGN); });
    startAndLogIn();
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = m_program.processId();
    QVERIFY(inMask(signalMask(pid, "SigIgn"), SIGINT));
    QVERIFY(!inMask(signalMask(pid, "SigCgt"), SIGINT));
    QVERIFY(inMask(signalMask(pid, "SigCgt"), SIGTERM));

    QCOMPARE(::kill(pid_t(pid), SIGINT), 0);
    // The program goes on: it still answers the keyboard, and ends only with the user's Quit.
    XDesktop::Focus(m_main);
    XDesktop::Key(QStringLiteral("ctrl+p"));
    QVERIFY(!XDesktop::WaitForWindow(QStringLiteral("Password Generator")).isEmpty());
    QCOMPARE(m_program.state(), QProcess::Running);
    QVERIFY(QFile::remove(h->prefsFile()));
    XDesktop::Focus(m_main);
    XDesktop::Key(QStringLiteral("ctrl+q"));
    QVERIFY(m_program.waitForFinished(XDesktop::ProgramAnswersWithinMs));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QCOMPARE(prefs.readAll(), Prefs);
}

TESSARY_TEST_MAIN(SignalsTest)
#include "tst_signals.moc"
