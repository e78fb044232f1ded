// What the user does while the update check waits for the maker's site is carried out once the wait is
// over, before the check's message or instead of it. The real program in an X server of its own, with
// its real message boxes; it reaches the site through a proxy that answers only once the user's input
// has reached the X server, and so the program.
#include "support/LoopbackServer.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <chrono>
#include <future>

using namespace testing;

namespace {

const QByteArray Prefs = "0\n1101\n634\n13\n";
const QPoint LockScreenButton(90, 45);

// The title of the program's message boxes.
const QString MessageTitle = QStringLiteral(" ");

// The program's environment with the system's proxy for every address at `proxy`.
QProcessEnvironment proxied(const QString &proxy) {
    QProcessEnvironment extra;
    for (const char *name : {"http_proxy", "https_proxy"})
        extra.insert(QString::fromLatin1(name), proxy);
    for (const char *name : {"no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY", "HTTP_PROXY", "HTTPS_PROXY"})
        extra.insert(QString::fromLatin1(name), QString());
    return extra;
}

// Commands > Check For Update, chosen with the keyboard: from File two menus to the right, then its
// last item.
void checkForUpdate(const QString &main) {
    XDesktop::Focus(main);
    XDesktop::Key(QStringLiteral("alt+f"));
    for (const char *key : {"Right", "Right", "Up", "Return"})
        XDesktop::Key(QString::fromLatin1(key));
}

bool shown(const QString &title) {
    return !XDesktop::Windows(title).isEmpty();
}

// A proxy that tells the test when the program asks it for the site, then holds the program until the
// test releases it and refuses the connection. Every wait ends when the test drops it.
class HoldingProxy {
public:
    HoldingProxy()
        : m_released(m_release.get_future().share()), m_server([this](LoopbackServer &server, int client) {
              if (!m_told.exchange(true))
                  m_asked.set_value();
              while (!server.stopping() &&
                     m_released.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
              }
              server.SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          }) {}
    ~HoldingProxy() { release(); }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }
    bool waitUntilAsked() {
        return m_asked.get_future().wait_for(std::chrono::milliseconds(XDesktop::ProgramAnswersWithinMs)) ==
               std::future_status::ready;
    }
    void release() {
        if (!m_done.exchange(true))
            m_release.set_value();
    }

private:
    std::promise<void> m_asked;
    std::atomic<bool> m_told{false};
    std::promise<void> m_release;
    std::atomic<bool> m_done{false};
    std::shared_future<void> m_released;
    LoopbackServer m_server;
};

} // namespace

class UpdateInputTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void inputDuringTheWaitIsCarriedOut_data();
    void inputDuringTheWaitIsCarriedOut();
    void quitAfterAGivenUpProxyQuestionEndsAtOnce();

private:
    void startAndLogIn(const QProcessEnvironment &extra);
    void endProgram();
    QProcess m_program;
    QString m_main;
};

void UpdateInputTest::initTestCase() {
    if (const QString why = XDesktop::Unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

void UpdateInputTest::startAndLogIn(const QProcessEnvironment &extra) {
    // No tips window after the login.
    QDir().mkpath(QFileInfo(h->prefsFile()).path());
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write(Prefs);
    prefs.close();
    QVERIFY(XDesktop::StartProgram(m_program, h->home(), extra));
    const QString login = XDesktop::WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    m_main = XDesktop::LogIn(login, QStringLiteral("5079"));
    QVERIFY(!m_main.isEmpty());
}

void UpdateInputTest::endProgram() {
    if (m_program.state() == QProcess::NotRunning)
        return;
    m_program.kill();
    m_program.waitForFinished();
}

void UpdateInputTest::inputDuringTheWaitIsCarriedOut_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("outcome"); // "ended", "locked" or "typed"
    QTest::newRow("toolbar Quit") << "toolbar quit"
                                  << "ended";
    QTest::newRow("Ctrl+Q") << "ctrl+q"
                            << "ended";
    QTest::newRow("File > Quit") << "menu quit"
                                 << "ended";
    QTest::newRow("toolbar Lock Screen") << "toolbar lock"
                                         << "locked";
    QTest::newRow("Ctrl+L") << "ctrl+l"
                            << "locked";
    QTest::newRow("typing into an entry window") << "typing"
                                                 << "typed";
}

void UpdateInputTest::inputDuringTheWaitIsCarriedOut() {
    QFETCH(QString, input);
    QFETCH(QString, outcome);
    const auto ending = qScopeGuard([this] { endProgram(); });
    QFile prefs(h->prefsFile());

    HoldingProxy proxy;
    startAndLogIn(proxied(proxy.address()));
    if (QTest::currentTestFailed())
        return;
    const QString main = m_main;
    QString editor;
    if (input == u"typing") {
        XDesktop::Click(main, XDesktop::MainWindowSpots::New);
        editor = XDesktop::WaitForWindow(QStringLiteral("Data Insert Window"));
        QVERIFY(!editor.isEmpty());
    }
    QVERIFY(QFile::remove(h->prefsFile())); // what a Quit or a Lock Screen writes again

    checkForUpdate(main);
    QVERIFY2(proxy.waitUntilAsked(), "the check never asked for the site");

    // The check waits for the site now.
    if (input == u"toolbar quit") {
        XDesktop::Click(main, XDesktop::MainWindowSpots::Quit);
    } else if (input == u"ctrl+q") {
        XDesktop::Key(QStringLiteral("ctrl+q"));
    } else if (input == u"menu quit") {
        XDesktop::Key(QStringLiteral("alt+f")); // opens File with its Quit item active
        XDesktop::Key(QStringLiteral("Return"));
    } else if (input == u"toolbar lock") {
        XDesktop::Click(main, LockScreenButton);
    } else if (input == u"ctrl+l") {
        XDesktop::Key(QStringLiteral("ctrl+l"));
    } else {
        XDesktop::Focus(editor);
        XDesktop::Type(QStringLiteral("abc"));
    }
    proxy.release();

    if (outcome == u"ended") {
        QVERIFY2(QTest::qWaitFor([this] { return m_program.state() == QProcess::NotRunning || shown(MessageTitle); },
                                 XDesktop::ProgramAnswersWithinMs),
                 "the program neither ended nor said anything");
        QVERIFY2(m_program.state() == QProcess::NotRunning, "the check's message came, the Quit was lost");
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        QCOMPARE(prefs.readAll(), Prefs);
    } else if (outcome == u"locked") {
        QVERIFY2(QTest::qWaitFor([] { return shown(QStringLiteral("Tessary Login Screen")) || shown(MessageTitle); },
                                 XDesktop::ProgramAnswersWithinMs),
                 "neither the login window nor a message came");
        QVERIFY2(!shown(MessageTitle), "the check's message came, the Lock Screen was lost");
        QVERIFY(shown(QStringLiteral("Tessary Login Screen")));
        QVERIFY(XDesktop::WaitUntilGone(QStringLiteral("Tessary")));
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        QCOMPARE(prefs.readAll(), Prefs);
        QCOMPARE(m_program.state(), QProcess::Running);
    } else {
        // The typing reached the field; then the check says the site could not be reached.
        const QString message = XDesktop::WaitForWindow(MessageTitle);
        QVERIFY(!message.isEmpty());
        XDesktop::Focus(message);
        XDesktop::Key(QStringLiteral("Return"));
        QVERIFY(XDesktop::WaitUntilGone(MessageTitle));
        // One more letter, so that what the field holds reaches the clipboard in any case.
        XDesktop::Focus(editor);
        XDesktop::Type(QStringLiteral("d"));
        XDesktop::Key(QStringLiteral("ctrl+a"));
        XDesktop::Key(QStringLiteral("ctrl+c"));
        QTRY_VERIFY_WITH_TIMEOUT(!XDesktop::Clipboard().isEmpty(), XDesktop::ProgramAnswersWithinMs);
        QCOMPARE(XDesktop::Clipboard(), QStringLiteral("abcd"));
    }
}

// The check gives up on the system's answer about proxies (a proxy script that never comes), which
// then waits on inside the proxy library: the program still ends at once with its Quit, everything
// written.
void UpdateInputTest::quitAfterAGivenUpProxyQuestionEndsAtOnce() {
    const auto ending = qScopeGuard([this] { endProgram(); });
    LoopbackServer silent([](LoopbackServer &server, int) { server.Pause(2 * XDesktop::ProgramAnswersWithinMs); });
    startAndLogIn(proxied(QStringLiteral("pac+http://127.0.0.1:%1/x.pac").arg(silent.port())));
    if (QTest::currentTestFailed())
        return;
    checkForUpdate(m_main);
    const QString message = XDesktop::WaitForWindow(MessageTitle);
    QVERIFY(!message.isEmpty());
    QVERIFY(silent.connections() > 0); // the script was asked for
    XDesktop::Focus(message);
    XDesktop::Key(QStringLiteral("Return"));
    QVERIFY(XDesktop::WaitUntilGone(MessageTitle));
    QVERIFY(QFile::remove(h->prefsFile()));

    XDesktop::Focus(m_main);
    QElapsedTimer quitting;
    quitting.start();
    XDesktop::Key(QStringLiteral("ctrl+q"));
    QVERIFY(m_program.waitForFinished(XDesktop::ProgramAnswersWithinMs));
    const qint64 elapsed = quitting.elapsed();
    qInfo("ended %lld ms after the quit", elapsed);
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QCOMPARE(prefs.readAll(), Prefs);
    QVERIFY2(elapsed < XDesktop::ProgramEndsWithinMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

TESSARY_TEST_MAIN(UpdateInputTest)
#include "tst_updateinput.moc"
