#include "ManagedProgramTest.h"
#include "support/XDesktop.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

using namespace testing;

// The real program on a screen of the size xvfb-run gives it, under a real window manager: windows
// get frames, the focus moves as the window manager decides and the keyboard goes where a user's would.
class WindowManagerTest : public testing::ManagedProgramTest {
    Q_OBJECT
private slots:
    void mainWindowFitsTheScreen_data();
    void mainWindowFitsTheScreen();
    void commandShortcutsFollowTheMainWindow();

private:
    QList<int> storedPrefs() const;
};

// Pixels as dark as an enabled item's text; a disabled item's text is light grey.
static int darkPixels(const QImage &picture) {
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 90;
    }
    return dark;
}

static int lightPixels(const QImage &picture) {
    int light = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            light += qGray(picture.pixel(x, y)) > 200;
    }
    return light;
}

QList<int> WindowManagerTest::storedPrefs() const {
    QFile file(h->prefsFile());
    QList<int> values;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n'))
            values << line.toInt();
    }
    return values;
}

void WindowManagerTest::mainWindowFitsTheScreen_data() {
    QTest::addColumn<QByteArray>("prefs");
    QTest::newRow("the stored size of a new user") << QByteArray();
    QTest::newRow("a stored size of 30000x20000") << QByteArray("1\n30000\n20000\n13\n");
}

void WindowManagerTest::mainWindowFitsTheScreen() {
    using namespace XDesktop;
    QFETCH(QByteArray, prefs);
    if (!prefs.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(h->prefsFile()).path()));
        QFile file(h->prefsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(prefs);
    }
    startProgram();
    QString main = logInPastTips();
    QVERIFY(!main.isEmpty());

    // The whole frame, title bar and borders included, lies on the screen.
    const QRect area = WorkArea();
    QVERIFY(area.isValid());
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(FrameGeometry(main)),
                              qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                             .arg(FrameGeometry(main).x())
                                             .arg(FrameGeometry(main).y())
                                             .arg(FrameGeometry(main).width())
                                             .arg(FrameGeometry(main).height())
                                             .arg(area.width())
                                             .arg(area.height())),
                              XDesktop::ProgramAnswersWithinMs);
    const QRect frame = FrameGeometry(main);
    const QRect client = ClientGeometry(main);
    const int borders = frame.width() - client.width();
    if (area.width() - borders >= 1024)
        QVERIFY(client.width() >= 1024); // never below the minimum where the screen allows it
    else
        QCOMPARE(frame.width(), area.width());
    if (prefs.isEmpty())
        QCOMPARE(frame.top(), std::min(100, area.y() + area.height() - frame.height())); // as high as it must

    // Lock Screen stores the size the window has, never the nonsense it was asked for.
    Activate(main);
    Key(QStringLiteral("ctrl+l"));
    QVERIFY(!WaitForWindow(QStringLiteral("Tessary Login Screen")).isEmpty());
    // Not the size the screen held it to: the one read at start.
    const QList<int> stored = storedPrefs();
    QCOMPARE(QSize(stored.value(1), stored.value(2)), prefs.isEmpty() ? QSize(1101, 634) : QSize(30000, 20000));

    // The next main window opens at that size; the size the user drags it to is the next start's.
    main = logInPastTips();
    QVERIFY(!main.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(area.contains(FrameGeometry(main)), XDesktop::ProgramAnswersWithinMs);
    QCOMPARE(ClientGeometry(main).size(), client.size());
    const QSize dragged(std::min(1050, client.width()), client.height() - 20);
    QVERIFY2(Resize(main, dragged), qPrintable(Describe()));
    Activate(main);
    Key(QStringLiteral("ctrl+q"));
    stopProgram();
    startProgram();
    main = logInPastTips();
    QVERIFY(!main.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(ClientGeometry(main).size(), dragged, XDesktop::ProgramAnswersWithinMs);
    Activate(main);
    Key(QStringLiteral("ctrl+q"));
    stopProgram();
}

void WindowManagerTest::commandShortcutsFollowTheMainWindow() {
    using namespace XDesktop;
    using namespace XDesktop::MainWindowSpots;
    // The picture of a menu opened with a click on its title.
    const auto menuOf = [](const QString &window, QPoint title) {
        if (!XDesktop::ClickWhenSettled(window, title))
            return QImage();
        // Shown before it is drawn, a menu shows what lay under it until the program has painted
        // it, all at once; painted, it is mostly its light background.
        QImage picture;
        const auto painted = [&picture] {
            picture = TopPopup();
            return !picture.isNull() && lightPixels(picture) > picture.width() * picture.height() / 2;
        };
        if (!QTest::qWaitFor(painted, ProgramAnswersWithinMs))
            return QImage();
        // Closed by a click on its title, as Escape leaves the menu bar holding the keyboard, and a
        // second Escape that comes before the program has moved the keyboard back is lost.
        Click(window, title);
        return QTest::qWaitFor([] { return TopPopup().isNull(); }, ProgramAnswersWithinMs) ? picture : QImage();
    };
    const auto gone = [](const char *title) {
        return Windows(QLatin1String(title)).isEmpty();
    };
    startProgram();
    QString login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());

    // Before the first login every Commands item is disabled; File › Quit is not.
    const QImage file = menuOf(login, MenuTitles::File);
    QVERIFY(!file.isNull() && darkPixels(file) > 0);
    QImage commands = menuOf(login, MenuTitles::Commands);
    QVERIFY(commands.height() > 200);
    QCOMPARE(darkPixels(commands), 0);

    const QString main = logInPastTips();
    QVERIFY(!main.isEmpty());
    commands = menuOf(main, MenuTitles::Commands);
    QVERIFY(commands.height() > 200 && darkPixels(commands) > 0);

    // Their shortcuts reach the main window whichever window of the program is in front.
    Activate(main);
    Key(QStringLiteral("ctrl+p"));
    const QString generator = WaitForWindow(QStringLiteral("Password Generator"));
    QVERIFY(!generator.isEmpty());
    Activate(generator);
    Key(QStringLiteral("ctrl+m"));
    const QString master = WaitForWindow(QStringLiteral("Master Password Window"));
    QVERIFY(!master.isEmpty());
    Activate(main);
    QVERIFY(XDesktop::ClickWhenSettled(main, New));
    const QString editor = WaitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    Activate(editor);
    Key(QStringLiteral("ctrl+l"));
    login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(gone("Tessary") && gone("Password Generator") && gone("Master Password Window") &&
                                 gone("Data Insert Window"),
                             XDesktop::ProgramAnswersWithinMs);

    // Locked: disabled again, and their shortcuts do nothing.
    commands = menuOf(login, MenuTitles::Commands);
    QVERIFY(commands.height() > 200);
    QCOMPARE(darkPixels(commands), 0);
    Activate(login);
    Key(QStringLiteral("ctrl+p"));
    // The program handles the File menu's key after the shortcut. A generator it had made would
    // exist by the time the menu shows, shown or not yet.
    Key(QStringLiteral("alt+f"));
    QTRY_VERIFY_WITH_TIMEOUT(!TopPopup().isNull(), XDesktop::ProgramAnswersWithinMs);
    QVERIFY(Windows(QStringLiteral("Password Generator"), false).isEmpty());
    Key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(TopPopup().isNull(), XDesktop::ProgramAnswersWithinMs);
    Key(QStringLiteral("ctrl+q"));
    stopProgram();
}

TESSARY_TEST_MAIN(WindowManagerTest)
#include "tst_windowmanager.moc"
