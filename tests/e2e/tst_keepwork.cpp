// The real program under a window manager keeps what the user typed or chose: entry windows across
// Lock Screen, and every window's choices across each way of quitting.
#include "ManagedProgramTest.h"
#include "support/XDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

using namespace testing;

class KeepWorkTest : public testing::ManagedProgramTest {
    Q_OBJECT
private slots:
    void lockScreenKeepsEntryWindowsForAfterTheLogin();
    void quittingKeepsTheTipsWindowsChoice_data();
    void quittingKeepsTheTipsWindowsChoice();

private:
    // The visible windows of this title.
    static QSet<QString> windowsTitled(const char *title);
    // The window of this title that was not there before, waited for; "" when none comes.
    QString newWindow(const char *title, const QSet<QString> &before);
};

QSet<QString> KeepWorkTest::windowsTitled(const char *title) {
    const QStringList found = XDesktop::Windows(QLatin1String(title));
    return QSet<QString>(found.begin(), found.end());
}

QString KeepWorkTest::newWindow(const char *title, const QSet<QString> &before) {
    QString found;
    const auto appeared = [&] {
        const QSet<QString> now = windowsTitled(title) - before;
        found = now.isEmpty() ? QString() : *now.begin();
        return !found.isEmpty();
    };
    return QTest::qWaitFor(appeared, XDesktop::ProgramAnswersWithinMs) ? found : QString();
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
    QVERIFY(XDesktop::ClickWhenSettled(main, FirstRow, 2));
    const QString edit = newWindow("Data Insert Window", {});
    QVERIFY(!edit.isEmpty());
    Activate(edit);
    Key(QStringLiteral("ctrl+a"));
    Type(QStringLiteral("Bank changed"));
    // A new telephone entry, its five fields filled.
    Activate(main);
    QVERIFY(XDesktop::ClickWhenSettled(main, TelephoneTab));
    QVERIFY(XDesktop::ClickWhenSettled(main, New));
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
    QTRY_VERIFY_WITH_TIMEOUT(!Shown(edit) && !Shown(phone) && !Shown(main), ProgramAnswersWithinMs);
    QTRY_VERIFY_WITH_TIMEOUT(!Listed(edit) && !Listed(phone), ProgramAnswersWithinMs);

    // A wrong password first: its message shows, Login is locked for a while, and the windows stay away.
    Activate(login);
    const QRect loginClient = ClientGeometry(login);
    const QRect message(497, loginClient.height() - 476 + 250, 204, 20); // the login window's message line
    Type(QStringLiteral("wrong"));
    Key(QStringLiteral("Return"));
    const QString shown = XDesktop::WaitForDarkPixels(login, message, [](int dark) { return dark > 0; });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QVERIFY(!XDesktop::Shown(edit) && !XDesktop::Shown(phone));
    Type(QStringLiteral("5079"));
    // The lock-out is over.
    const QString gone = XDesktop::WaitForDarkPixels(login, message, [](int dark) { return dark == 0; });
    QVERIFY2(gone.isEmpty(), qPrintable(gone));
    QVERIFY(!XDesktop::Shown(edit) && !XDesktop::Shown(phone));
    Key(QStringLiteral("Return"));
    const QString next = WaitForWindow(QStringLiteral("Tessary"));
    QVERIFY2(!next.isEmpty() && next != main, qPrintable(Describe()));
    // The login hands the focus to one window, once: the one that had it at the lock. Keys typed
    // before that could go elsewhere.
    const bool phoneFocused =
        QTest::qWaitFor([&] { return XDesktop::Active() == XDesktop::id(phone); }, XDesktop::ProgramAnswersWithinMs);
    QVERIFY2(phoneFocused, qPrintable(Describe()));

    // Back as they were, above the new main window.
    QTRY_VERIFY_WITH_TIMEOUT(Shown(edit) && Shown(phone) && Listed(edit) && Listed(phone), ProgramAnswersWithinMs);
    QTRY_COMPARE_WITH_TIMEOUT(XDesktop::TransientFor(edit), XDesktop::id(next), XDesktop::ProgramAnswersWithinMs);
    QCOMPARE(XDesktop::TransientFor(phone), XDesktop::id(next));
    Activate(phone);
    Key(QStringLiteral("Return")); // Save Data
    QTRY_COMPARE_WITH_TIMEOUT(
        h->query(QStringLiteral("SELECT tname1, tadd1, temail1, thomephone1, tmobile1 FROM telephone")),
        QList<QStringList>{typed}, XDesktop::ProgramAnswersWithinMs);
    Activate(edit);
    Key(QStringLiteral("Return")); // Update Data
    QTRY_COMPARE_WITH_TIMEOUT(h->query(QStringLiteral("SELECT c1, info1 FROM tessary")),
                              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Bank changed")}}),
                              XDesktop::ProgramAnswersWithinMs);

    // Only Quit discards them: one locked away, then the login window's Quit.
    Activate(next);
    QVERIFY(XDesktop::ClickWhenSettled(next, FirstRow, 2));
    const QString again = newWindow("Data Insert Window", {});
    QVERIFY(!again.isEmpty());
    Activate(again);
    Key(QStringLiteral("ctrl+a"));
    Type(QStringLiteral("never saved"));
    Key(QStringLiteral("ctrl+l"));
    const QString lastLogin = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!lastLogin.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!XDesktop::Shown(again), XDesktop::ProgramAnswersWithinMs);
    QVERIFY(XDesktop::ClickWhenSettled(lastLogin,
                                       QPoint(730 + 32, ClientGeometry(lastLogin).height() - 476 + 414 + 15))); // Quit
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
        // A click that comes before the window's first paint can be lost: wait until the box shows
        // its tick (a window not yet painted is black all over), then until it shows none.
        const QRect box(20, 360, 18, 20);
        const QString ticked = XDesktop::WaitForDarkPixels(
            tips, box, [&box](int dark) { return dark > 0 && dark < box.width() * box.height(); });
        QVERIFY2(ticked.isEmpty(), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(ticked)));
        QVERIFY(XDesktop::ClickWhenSettled(tips, QPoint(20 + 10, 360 + 10))); // unticks "Show tips on startup"
        const QString unticked = XDesktop::WaitForDarkPixels(tips, box, [](int dark) { return dark == 0; });
        QVERIFY2(unticked.isEmpty(), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(unticked)));
        if (way == QLatin1String("toolbar"))
            QVERIFY(XDesktop::ClickWhenSettled(main, MainWindowSpots::Quit));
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
