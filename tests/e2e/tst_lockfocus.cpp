// After the login that ends a Lock Screen, the real program under a window manager gives back the
// entry windows at their places and in their order, and the focus to the one window that had it.
#include "ManagedProgramTest.h"
#include "support/XDesktop.h"
#include "support/XDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

using namespace testing;

namespace {

// The four entry windows, each of its own kind, and the main window.
enum Held { PasswordNew, PasswordEdit, TelephoneNew, TelephoneEdit, Main };

// The window manager moves the window's frame to a spot, as a pager would.
void moveTo(const QString &window, QPoint spot) {
    XDriver().MoveFrame(XDesktop::id(window), spot);
}

// Asks the window manager to close the window, as its close button does.
void askToClose(const QString &window) {
    XDriver().AskToClose(XDesktop::id(window));
}

// The windows of `among` in the window manager's stacking order, bottom first.
QList<quint32> stacked(const QList<quint32> &among) {
    QList<quint32> order;
    for (quint32 window : XDesktop::Stacking())
        if (among.contains(window))
            order << window;
    return order;
}

} // namespace

class LockFocusTest : public testing::ManagedProgramTest {
    Q_OBJECT
private slots:
    void loginGivesBackPlacesOrderAndFocus_data();
    void loginGivesBackPlacesOrderAndFocus();
    void mainAndLoginWindowsOfferNoClose();

private:
    // The shown "Data Insert Window" that was not there before, waited for; "" when none comes.
    static QString newEditor(const QList<QString> &before);
};

QString LockFocusTest::newEditor(const QList<QString> &before) {
    XDriver x;
    QString found;
    const auto appeared = [&] {
        for (XDriver::WindowId window : x.Windows(QStringLiteral("Data Insert Window")))
            if (!before.contains(QString::number(window)))
                found = QString::number(window);
        return !found.isEmpty();
    };
    return x.WaitUntil(appeared, XDesktop::ProgramAnswersWithinMs) ? found : QString();
}

void LockFocusTest::loginGivesBackPlacesOrderAndFocus_data() {
    QTest::addColumn<int>("focused");
    QTest::addColumn<bool>("tips");
    QTest::newRow("password New") << int(PasswordNew) << false;
    QTest::newRow("password Edit") << int(PasswordEdit) << false;
    QTest::newRow("telephone New") << int(TelephoneNew) << false;
    QTest::newRow("telephone Edit") << int(TelephoneEdit) << false;
    QTest::newRow("main window") << int(Main) << false;
    QTest::newRow("password Edit, tips closed after the login") << int(PasswordEdit) << true;
}

void LockFocusTest::loginGivesBackPlacesOrderAndFocus() {
    using namespace XDesktop;
    using namespace XDesktop::MainWindowSpots;
    QFETCH(int, focused);
    QFETCH(bool, tips);
    h->createDatabase();
    h->exec(QStringLiteral("INSERT INTO tessary VALUES (1, 'Bank', 'bank.example', 'me', 'pw', 'then')"));
    h->exec(QStringLiteral("INSERT INTO telephone VALUES (1, 'Ann', '1 Road', 'ann@mail.example', '0123', '0789')"));
    QVERIFY(QDir().mkpath(QFileInfo(h->prefsFile()).path()));
    QFile prefs(h->prefsFile());
    const QByteArray tipsChoice = tips ? "1\n1101\n634\n13\n" : "0\n1101\n634\n13\n";
    QVERIFY(prefs.open(QIODevice::WriteOnly) && prefs.write(tipsChoice) == tipsChoice.size());
    prefs.close();
    startProgram();
    const QString main = tips ? logInPastTips() : logIn();
    QVERIFY(!main.isEmpty());

    // One window of each kind, each in a corner of its own, none on top of where it was shown.
    QMap<int, QString> editors;
    Activate(main);
    QVERIFY(XDesktop::ClickWhenSettled(main, New));
    editors[PasswordNew] = newEditor(editors.values());
    QVERIFY(!editors[PasswordNew].isEmpty());
    Type(QStringLiteral("Kept"));
    Activate(main);
    QVERIFY(XDesktop::ClickWhenSettled(main, FirstRow, 2));
    editors[PasswordEdit] = newEditor(editors.values());
    QVERIFY(!editors[PasswordEdit].isEmpty());
    Activate(main);
    QVERIFY(XDesktop::ClickWhenSettled(main, TelephoneTab));
    QVERIFY(XDesktop::ClickWhenSettled(main, New));
    editors[TelephoneNew] = newEditor(editors.values());
    QVERIFY(!editors[TelephoneNew].isEmpty());
    Type(QStringLiteral("Kept"));
    Activate(main);
    QVERIFY(XDesktop::ClickWhenSettled(main, FirstRow, 2));
    editors[TelephoneEdit] = newEditor(editors.values());
    QVERIFY(!editors[TelephoneEdit].isEmpty());

    const QList<QPoint> corners = {{20, 40}, {700, 60}, {40, 380}, {680, 400}};
    QMap<int, QRect> places;
    for (int kind = PasswordNew; kind <= TelephoneEdit; ++kind) {
        const QString window = editors[kind];
        const QRect shown = ClientGeometry(window);
        moveTo(window, corners[kind]);
        QTRY_VERIFY_WITH_TIMEOUT(ClientGeometry(window) != shown, ProgramAnswersWithinMs);
        places[kind] = ClientGeometry(window);
    }
    // An order that is neither the one they were opened in nor any fixed one, then the focus.
    for (int kind : {TelephoneNew, PasswordEdit, TelephoneEdit, PasswordNew})
        if (kind != focused)
            Activate(editors[kind]);
    const QString before = focused == Main ? main : editors[focused];
    Activate(before);
    QCOMPARE(XDesktop::Active(), XDesktop::id(before));
    QList<quint32> ids;
    for (const QString &window : editors)
        ids << XDesktop::id(window);
    const QList<quint32> order = stacked(ids);

    Key(QStringLiteral("ctrl+l"));
    QVERIFY(WaitUntilGone(QStringLiteral("Tessary")));
    QVERIFY(WaitUntilGone(QStringLiteral("Data Insert Window")));
    const QString next = logIn();
    QVERIFY(!next.isEmpty() && next != main);
    const QString after = focused == Main ? next : editors[focused];
    if (tips) {
        // The tips window stands in front with the focus; closed, it hands the focus back.
        const QString tipsWindow = WaitForWindow(QStringLiteral("Tips Of The Day"));
        QVERIFY(!tipsWindow.isEmpty());
        const bool tipsFocused =
            QTest::qWaitFor([&] { return XDesktop::Active() == XDesktop::id(tipsWindow); }, ProgramAnswersWithinMs);
        QVERIFY2(tipsFocused, qPrintable(Describe()));
        for (const QString &editor : editors)
            QVERIFY(XDesktop::Above(tipsWindow, editor));
        Key(QStringLiteral("Return")); // Close is its default button
        QVERIFY(WaitUntilGone(QStringLiteral("Tips Of The Day")));
    }

    // One window takes the focus, the one that had it; the rest are back where they stood.
    const bool gotFocus =
        QTest::qWaitFor([&] { return XDesktop::Active() == XDesktop::id(after); }, ProgramAnswersWithinMs);
    QVERIFY2(gotFocus, qPrintable(QStringLiteral("%1 should have the focus: %2").arg(after, Describe())));
    for (int kind = PasswordNew; kind <= TelephoneEdit; ++kind) {
        QVERIFY(XDesktop::Shown(editors[kind]));
        QCOMPARE(ClientGeometry(editors[kind]), places[kind]);
    }
    QCOMPARE(stacked(ids), order);
    QVERIFY(XDesktop::Above(editors[PasswordNew], next));

    // Keys typed now go into that window.
    Type(QStringLiteral("Z9"));
    if (focused != Main)
        Key(QStringLiteral("Return")); // the editor's Save Data or Update Data
    const auto anyZ9 = [this](const char *select) {
        for (const QStringList &row : h->query(QString::fromLatin1(select)))
            if (row.join(u'|').contains(QLatin1String("Z9")))
                return true;
        return false;
    };
    switch (focused) {
    case PasswordNew:
        QTRY_COMPARE_WITH_TIMEOUT(h->query(QStringLiteral("SELECT info1 FROM tessary WHERE c1 <> 1")),
                                  QList<QStringList>{{QStringLiteral("KeptZ9")}}, ProgramAnswersWithinMs);
        break;
    case TelephoneNew:
        QTRY_COMPARE_WITH_TIMEOUT(h->query(QStringLiteral("SELECT tname1 FROM telephone WHERE c2 <> 1")),
                                  QList<QStringList>{{QStringLiteral("KeptZ9")}}, ProgramAnswersWithinMs);
        break;
    case PasswordEdit:
        QTRY_VERIFY_WITH_TIMEOUT(anyZ9("SELECT * FROM tessary WHERE c1 = 1"), ProgramAnswersWithinMs);
        break;
    case TelephoneEdit:
        QTRY_VERIFY_WITH_TIMEOUT(anyZ9("SELECT * FROM telephone WHERE c2 = 1"), ProgramAnswersWithinMs);
        break;
    case Main:
        // Keys go in order: what the password New window saves after them shows they did not reach it.
        Activate(editors[PasswordNew]);
        Key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(h->query(QStringLiteral("SELECT info1 FROM tessary WHERE c1 <> 1")),
                                  QList<QStringList>{{QStringLiteral("Kept")}}, ProgramAnswersWithinMs);
        break;
    }
    QVERIFY(!anyZ9("SELECT * FROM tessary WHERE c1 = 1") || focused == PasswordEdit);
    QVERIFY(!anyZ9("SELECT * FROM telephone") || focused == TelephoneEdit || focused == TelephoneNew);
}

// The Motif window hints of both windows give the window manager their functions without close
// (where it honours them, it draws no close button); a close request all the same is ignored.
void LockFocusTest::mainAndLoginWindowsOfferNoClose() {
    using namespace XDesktop;
    enum { Functions = 1, All = 1, Move = 4, Minimize = 8, Maximize = 16, Close = 32 };
    const auto functions = [](const QString &window) {
        const QList<quint32> hints = XDriver().Property(XDesktop::id(window), "_MOTIF_WM_HINTS");
        return hints.size() >= 2 && (hints[0] & Functions) ? int(hints[1]) : -1;
    };
    h->createDatabase();
    QVERIFY(QDir().mkpath(QFileInfo(h->prefsFile()).path()));
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::WriteOnly) && prefs.write("0\n1101\n634\n13\n") == 14);
    prefs.close();
    startProgram();
    const QString login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    QVERIFY(functions(login) >= 0);
    QCOMPARE(functions(login) & (All | Move | Minimize | Maximize | Close), int(Move));
    askToClose(login);
    const QString main = logIn();
    QVERIFY(!main.isEmpty());
    QVERIFY(functions(main) >= 0);
    QCOMPARE(functions(main) & (All | Move | Minimize | Maximize | Close), Move | Minimize | Maximize);
    askToClose(main);
    // Handled in the order they came: the close request went before this click.
    QVERIFY(XDesktop::ClickWhenSettled(main, MainWindowSpots::New));
    QVERIFY(!newEditor({}).isEmpty());
    QVERIFY(XDesktop::Shown(main));
}

TESSARY_TEST_MAIN(LockFocusTest)
#include "tst_lockfocus.moc"
