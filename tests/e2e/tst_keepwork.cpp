// The real program under a window manager keeps what the user typed or chose: entry windows across
// Lock Screen, and every window's choices across each way of quitting.
#include "XWindowState.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

using namespace testing;

class KeepWorkTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lockScreenKeepsEntryWindowsForAfterTheLogin();
    void quittingKeepsTheTipsWindowsChoice_data();
    void quittingKeepsTheTipsWindowsChoice();

private:
    void startProgram();
    void stopProgram();
    // The visible windows of this title.
    static QSet<QString> windowsTitled(const char *title);
    // The window of this title that was not there before, waited for; "" when none comes.
    QString newWindow(const char *title, const QSet<QString> &before);
    QString logIn(const QString &password = QStringLiteral("5079"));
    // A click, or a double-click, at a spot of a window's client area.
    static void clickOn(const QString &window, QPoint spot, int clicks = 1);

    QProcess m_manager;
    QProcess m_program;
};

void KeepWorkTest::initTestCase() {
    QString unavailable = XDesktop::Unavailable();
    if (unavailable.isEmpty())
        unavailable = XDesktop::StartWindowManager(m_manager);
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
}

void KeepWorkTest::cleanupTestCase() {
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
    if (m_manager.state() != QProcess::NotRunning) {
        m_manager.terminate();
        m_manager.waitForFinished(5000);
    }
}

void KeepWorkTest::startProgram() {
    if (m_program.state() != QProcess::NotRunning) { // left behind by a test that failed
        m_program.kill();
        m_program.waitForFinished();
    }
    QVERIFY(XDesktop::StartProgram(m_program, h->home()));
}

void KeepWorkTest::stopProgram() {
    QVERIFY(m_program.waitForFinished(20000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

QSet<QString> KeepWorkTest::windowsTitled(const char *title) {
    const QString found =
        XDesktop::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QStringLiteral("^%1$").arg(QLatin1String(title))});
    QSet<QString> windows;
    for (const QString &line : found.split(u'\n', Qt::SkipEmptyParts))
        windows << line.trimmed();
    return windows;
}

QString KeepWorkTest::newWindow(const char *title, const QSet<QString> &before) {
    QString found;
    const auto appeared = [&] {
        const QSet<QString> now = windowsTitled(title) - before;
        found = now.isEmpty() ? QString() : *now.begin();
        return !found.isEmpty();
    };
    return QTest::qWaitFor(appeared, 20000) ? found : QString();
}

void KeepWorkTest::clickOn(const QString &window, QPoint spot, int clicks) {
    const QPoint at = XDesktop::ClientGeometry(window).topLeft() + spot;
    XDesktop::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    XDesktop::xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                       QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

// Logs in at the login window shown; the main window's id, or "" when none opened.
QString KeepWorkTest::logIn(const QString &password) {
    using namespace XDesktop;
    const QString login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    if (login.isEmpty())
        return QString();
    Activate(login);
    Type(password);
    Key(QStringLiteral("Return"));
    return WaitForWindow(QStringLiteral("Tessary"));
}

void KeepWorkTest::lockScreenKeepsEntryWindowsForAfterTheLogin() {
    using namespace XDesktop;
    using namespace XDesktop::MainWindowSpots;
    h->createDatabase();
    h->exec(QStringLiteral("INSERT INTO tessary VALUES (1, 'Bank', 'bank.example', 'me', 'pw', 'then')"));
    QVERIFY(QDir().mkpath(QFileInfo(h->prefsFile()).path()));
    QFile prefs(h->prefsFile());
    const QByteArray noTips("0\n1101\n634\n13\n");
    QVERIFY(prefs.open(QIODevice::WriteOnly) && prefs.write(noTips) == noTips.size());
    prefs.close();
    startProgram();
    QString main = logIn();
    QVERIFY(!main.isEmpty());

    // The password entry opened for editing, its information changed.
    Activate(main);
    clickOn(main, FirstRow, 2);
    const QString edit = newWindow("Data Insert Window", {});
    QVERIFY(!edit.isEmpty());
    Activate(edit);
    Key(QStringLiteral("ctrl+a"));
    Type(QStringLiteral("Bank changed"));
    // A new telephone entry, its five fields filled.
    Activate(main);
    clickOn(main, TelephoneTab);
    clickOn(main, New);
    const QString phone = newWindow("Data Insert Window", {edit});
    QVERIFY(!phone.isEmpty());
    Activate(phone);
    const QStringList typed = {"Ann", "1 Road", "ann@mail.example", "0123", "0789"};
    for (const QString &text : typed) {
        Type(text);
        Key(QStringLiteral("Tab"));
    }

    Activate(phone);
    Key(QStringLiteral("ctrl+l"));
    const QString login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    // Nothing of them shows, is listed or can take the focus while locked.
    QTRY_VERIFY(!xstate::Shown(edit) && !xstate::Shown(phone) && !xstate::Shown(main));
    QVERIFY(!xstate::Stacking().contains(xstate::id(edit)) && !xstate::Stacking().contains(xstate::id(phone)));

    // A wrong password first: its message shows, Login is locked for a while, and the windows stay away.
    Activate(login);
    const QRect loginClient = ClientGeometry(login);
    const QRect message(497, loginClient.height() - 476 + 250, 204, 20); // the login window's message line
    Type(QStringLiteral("wrong"));
    Key(QStringLiteral("Return"));
    QTRY_VERIFY(xstate::DarkPixels(login, message) > 0);
    QVERIFY(!xstate::Shown(edit) && !xstate::Shown(phone));
    Type(QStringLiteral("5079"));
    QTRY_COMPARE_WITH_TIMEOUT(xstate::DarkPixels(login, message), 0, 20000); // the lock-out is over
    QVERIFY(!xstate::Shown(edit) && !xstate::Shown(phone));
    Key(QStringLiteral("Return"));
    const QString next = WaitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!next.isEmpty() && next != main);

    // Back as they were, above the new main window.
    QTRY_VERIFY(xstate::Shown(edit) && xstate::Shown(phone));
    QTRY_COMPARE(xstate::TransientFor(edit), xstate::id(next));
    QCOMPARE(xstate::TransientFor(phone), xstate::id(next));
    Activate(phone);
    Key(QStringLiteral("Return")); // Save Data
    QTRY_COMPARE(h->query(QStringLiteral("SELECT tname1, tadd1, temail1, thomephone1, tmobile1 FROM telephone")),
                 QList<QStringList>{typed});
    Activate(edit);
    Key(QStringLiteral("Return")); // Update Data
    QTRY_COMPARE(h->query(QStringLiteral("SELECT c1, info1 FROM tessary")),
                 (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Bank changed")}}));

    // Only Quit discards them: one locked away, then the login window's Quit.
    Activate(next);
    clickOn(next, FirstRow, 2);
    const QString again = newWindow("Data Insert Window", {});
    QVERIFY(!again.isEmpty());
    Activate(again);
    Key(QStringLiteral("ctrl+a"));
    Type(QStringLiteral("never saved"));
    Key(QStringLiteral("ctrl+l"));
    const QString lastLogin = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!lastLogin.isEmpty());
    QTRY_VERIFY(!xstate::Shown(again));
    clickOn(lastLogin, QPoint(730 + 32, ClientGeometry(lastLogin).height() - 476 + 414 + 15)); // Quit
    stopProgram();
    QCOMPARE(h->query(QStringLiteral("SELECT c1, info1 FROM tessary")),
             (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Bank changed")}}));
}

void KeepWorkTest::quittingKeepsTheTipsWindowsChoice_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Ctrl+Q") << "ctrl+q";
    QTest::newRow("toolbar Quit") << "toolbar";
}

void KeepWorkTest::quittingKeepsTheTipsWindowsChoice() {
    using namespace XDesktop;
    QFETCH(QString, way);
    // Windows closed in no set order, as they once were, keep the choice in about half of the runs: three
    // runs of each way would all pass once in 64.
    for (int run = 0; run < 3; ++run) {
        QFile::remove(h->prefsFile());
        startProgram();
        const QString main = logIn();
        QVERIFY(!main.isEmpty());
        const QString tips = WaitForWindow(QStringLiteral("Tips Of The Day"));
        QVERIFY(!tips.isEmpty());
        clickOn(tips, QPoint(20 + 10, 360 + 10)); // unticks "Show tips on startup"
        if (way == QLatin1String("toolbar"))
            clickOn(main, MainWindowSpots::Quit);
        else
            Key(way);
        stopProgram();
        QFile file(h->prefsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readLine(), QByteArray("0\n"));
    }
}

TESSARY_TEST_MAIN(KeepWorkTest)
#include "tst_keepwork.moc"
