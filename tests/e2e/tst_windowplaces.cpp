// Where the real program's windows stand under a window manager, on the screen xvfb-run gives it:
// the login window inside the screen, a stored size that a small screen leaves alone, the dialog
// windows above the main window, the generator and the help centre in the middle.
#include "ManagedProgramTest.h"
#include "support/XDesktop.h"

#include <QFile>
#include <QProcess>

using namespace testing;

class WindowPlacesTest : public testing::ManagedProgramTest {
    Q_OBJECT
private slots:
    void loginWindowStaysOnTheScreen();
    void aSmallScreenLeavesTheStoredSizeAlone();
    void dialogWindowsStayAboveTheMainWindow();
    void generatorAndHelpOpenInTheMiddle();

private:
    QSize storedSize() const;
};

QSize WindowPlacesTest::storedSize() const {
    QFile file(h->prefsFile());
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    const QList<QByteArray> lines = file.readAll().split('\n');
    return QSize(lines.value(1).toInt(), lines.value(2).toInt());
}

void WindowPlacesTest::loginWindowStaysOnTheScreen() {
    using namespace XDesktop;
    startProgram();
    const QString login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    const QRect area = WorkArea();
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(FrameGeometry(login)),
                              qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                             .arg(FrameGeometry(login).x())
                                             .arg(FrameGeometry(login).y())
                                             .arg(FrameGeometry(login).width())
                                             .arg(FrameGeometry(login).height())),
                              XDesktop::ProgramAnswersWithinMs);
    // Quit, the right-most control, is there to click.
    const QRect client = ClientGeometry(login);
    const int menuBar = client.height() - 476;
    QVERIFY2(menuBar > 0 && menuBar < 60, qPrintable(QString::number(menuBar)));
    QVERIFY(client.width() >= 730 + 65);
    QVERIFY(XDesktop::ClickWhenSettled(login, QPoint(730 + 32, menuBar + 414 + 15)));
    stopProgram();
}

void WindowPlacesTest::aSmallScreenLeavesTheStoredSizeAlone() {
    using namespace XDesktop;
    startProgram();
    QString main = logInPastTips();
    QVERIFY(!main.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(WorkArea().contains(FrameGeometry(main)), XDesktop::ProgramAnswersWithinMs);
    const QSize held = ClientGeometry(main).size();
    Activate(main);
    Key(QStringLiteral("ctrl+q"));
    stopProgram();
    QCOMPARE(storedSize(), QSize(1101, 634));

    // What the user drags it to is kept, never below the window's own minimum of 1024 x 600. Where the
    // screen holds the window to its height, the user can only drag it larger; on a screen 600 high its
    // content stays lower than 600 even then.
    startProgram();
    main = logInPastTips();
    QVERIFY(!main.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(ClientGeometry(main).size(), held, XDesktop::ProgramAnswersWithinMs);
    const bool heldHigh = FrameGeometry(main).height() >= WorkArea().height();
    const QSize dragged = heldHigh ? held + QSize(30, 30) : held - QSize(0, 20);
    const QSize expected =
        heldHigh ? QSize(std::max(1024, dragged.width()), 600) : QSize(std::max(1024, dragged.width()), 634 - 20);
    QVERIFY2(Resize(main, dragged), qPrintable(Describe()));
    Activate(main);
    Key(QStringLiteral("ctrl+q"));
    stopProgram();
    QCOMPARE(storedSize(), expected);
}

void WindowPlacesTest::dialogWindowsStayAboveTheMainWindow() {
    using namespace XDesktop;
    using namespace XDesktop::MainWindowSpots;
    startProgram();
    const QString main = logInPastTips();
    QVERIFY(!main.isEmpty());
    // Near the main window's left edge, beside the tab panel's list, where no dialog stands.
    const QPoint onTheList(30, FirstRow.y() + 100);

    Activate(main);
    QVERIFY(XDesktop::ClickWhenSettled(main, New));
    const QString editor = WaitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    QCOMPARE(XDesktop::TransientFor(editor), XDesktop::id(main));
    // A click on the main window makes it the active one, with the editor still in front of it.
    QVERIFY(XDesktop::ClickWhenSettled(main, onTheList));
    QTRY_COMPARE_WITH_TIMEOUT(XDesktop::Active(), XDesktop::id(main), XDesktop::ProgramAnswersWithinMs);
    QVERIFY(XDesktop::Above(editor, main));

    Key(QStringLiteral("ctrl+m"));
    const QString master = WaitForWindow(QStringLiteral("Master Password Window"));
    QVERIFY(!master.isEmpty());
    QCOMPARE(XDesktop::TransientFor(master), XDesktop::id(main));
    QVERIFY(XDesktop::ClickWhenSettled(main, onTheList));
    QTRY_COMPARE_WITH_TIMEOUT(XDesktop::Active(), XDesktop::id(main), XDesktop::ProgramAnswersWithinMs);
    QVERIFY(XDesktop::Above(master, main));
    QVERIFY(XDesktop::Above(editor, main));

    // Locked and logged in again: the editor stays above the new main window.
    Key(QStringLiteral("ctrl+l"));
    const QString login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!XDesktop::Shown(editor) && !XDesktop::Shown(main), XDesktop::ProgramAnswersWithinMs);
    Activate(login);
    Type(QStringLiteral("5079"));
    Key(QStringLiteral("Return"));
    const QString next = WaitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!next.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(XDesktop::Shown(editor), XDesktop::ProgramAnswersWithinMs);
    QCOMPARE(XDesktop::TransientFor(editor), XDesktop::id(next));
    QVERIFY(XDesktop::ClickWhenSettled(next, onTheList));
    QTRY_COMPARE_WITH_TIMEOUT(XDesktop::Active(), XDesktop::id(next), XDesktop::ProgramAnswersWithinMs);
    QVERIFY(XDesktop::Above(editor, next));
    Key(QStringLiteral("ctrl+q"));
    stopProgram();
}

void WindowPlacesTest::generatorAndHelpOpenInTheMiddle() {
    using namespace XDesktop;
    startProgram();
    const QString main = logInPastTips();
    QVERIFY(!main.isEmpty());
    const QRect screen = WorkArea();
    for (const char *title : {"Password Generator", "Help Centre"}) {
        Activate(main);
        if (QLatin1String(title) == QLatin1String("Password Generator")) {
            Key(QStringLiteral("ctrl+p"));
        } else {
            // Commands › Help: the third item from the menu's end.
            QVERIFY(XDesktop::ClickWhenSettled(main, MenuTitles::Commands));
            QTRY_VERIFY_WITH_TIMEOUT(!TopPopup().isNull(), XDesktop::ProgramAnswersWithinMs);
            for (int up = 0; up < 3; ++up)
                Key(QStringLiteral("Up"));
            Key(QStringLiteral("Return"));
        }
        const QString opened = WaitForWindow(QLatin1String(title));
        QVERIFY2(!opened.isEmpty(), title);
        QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(FrameGeometry(opened)), title, XDesktop::ProgramAnswersWithinMs);
        const QRect frame = FrameGeometry(opened);
        const QSize border = frame.size() - ClientGeometry(opened).size();
        if (frame.width() + border.width() >= screen.width() || frame.height() + border.height() >= screen.height())
            continue; // held inside a screen it hardly fits
        // Centred by its content: the frame's middle is off the screen's by no more than the frame.
        const QPoint off = frame.center() - screen.center();
        QVERIFY2(std::abs(off.x()) <= border.width() && std::abs(off.y()) <= border.height(),
                 qPrintable(QStringLiteral("%1 off by %2,%3").arg(QLatin1String(title)).arg(off.x()).arg(off.y())));
    }
    Activate(main);
    Key(QStringLiteral("ctrl+q"));
    stopProgram();
}

TESSARY_TEST_MAIN(WindowPlacesTest)
#include "tst_windowplaces.moc"
