/*
 * Opens the main window under chosen screen sizes and stored preferences, then checks its toolbar,
 * its size and place on screen, its layout and what it writes back. The open helper makes the
 * database, writes the preferences file and then deletes it, and sets the Module1 preference
 * values. Only after that does it get the shared main window, so those values are what the window
 * opens with. The preferences file is read as lines: the tips choice, then width, height and text
 * size. Most tests close the window or quit, then read what was stored, and some open the next
 * window to see it used.
 */
#include "app/App.h"
#include "app/Module1.h"
#include "help/InfoWindow.h"
#include "mainwindow/MainMenuBar.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/MenuBar.h"
#include "platform/System.h"
#include "support/TestCase.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

class MainWindowTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void toolbarHoldsFourteenItemsInOrder();
    void opensAtStoredSizeCentredWithRowCommandsOff_data();
    void opensAtStoredSizeCentredWithRowCommandsOff();
    void nonsenseSizesKeepTheWindowUsable_data();
    void nonsenseSizesKeepTheWindowUsable();
    void opensInsideTheScreensAvailableArea_data();
    void opensInsideTheScreensAvailableArea();
    void theSizeTheUserGivesIsStored_data();
    void theSizeTheUserGivesIsStored();
    void everyWayOfQuittingKeepsTheTipsWindowsChoice_data();
    void everyWayOfQuittingKeepsTheTipsWindowsChoice();
    void resizingAnchorsTheControls();
    void textSizeButtonsReachThePreferencesAtClose();
    void closingEmptiesClipboardAndWritesPreferences();
    void implicitInstanceIsSharedUntilClosed();
    void opacitySliderNeverGoesBelowFifteenPercent_data();
    void opacitySliderNeverGoesBelowFifteenPercent();

private:
    // These defaults, 1101 by 634 and text size 13, are what the close tests expect written back
    // when nothing changes them.
    Orvalis *open(qint64 width = 1101, qint64 height = 634, const QString &textSize = QStringLiteral("13")) {
        h->createDatabase();
        // Writing and then removing leaves no preferences file, so any file found later was
        // written by this window's close.
        App::Instance()->WritePrefs();
        QFile::remove(h->prefsFile());
        // The tips box is ticked, which is why the first line written back in the close tests is
        // 1.
        Module1::PrefsTipsTicked = 1;
        Module1::PrefsMainWindowWidth = width;
        Module1::PrefsMainWindowHeight = height;
        Module1::PrefsListboxSize = textSize;
        // The preferences are set before the instance exists, so the new window opens with them.
        return platform::ImplicitInstance<Orvalis>();
    }
    QByteArray prefs() const {
        QFile f(h->prefsFile());
        // A missing file reads as empty, so a comparison then fails on its content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

void MainWindowTest::toolbarHoldsFourteenItemsInOrder() {
    Orvalis *w = open();
    const MainToolbar *bar = w->MainToolbar1;
    struct Expected {
        const char *name, *caption, *helpTag;
        platform::ToolItem::Style style;
    };
    using S = platform::ToolItem::Style;
    const Expected expected[] = {
        {"QuitButton", "Quit", "Quit", S::PushButton},
        {"LockScreenButton", "Lock Screen", "Go to opening Lock Screen", S::PushButton},
        {"GoButton", "Go To Website", "Go to the website", S::PushButton},
        {"ToolItem2", "Untitled", "", S::Space},
        {"InsertButton", "New", "Add a new entry", S::PushButton},
        {"EditButton", "Edit", "Edit an entry", S::PushButton},
        {"DeleteButton", "Delete", "Delete selected entry", S::PushButton},
        {"ToolItem3", "Untitled", "", S::Separator},
        {"BackupDatabaseButton", "Backup", "Make a backup copy", S::PushButton},
        {"RestoreDatabaseButton", "Restore", "Restore from a backup copy", S::PushButton},
        {"ExportCSVButton", "Export CSV", "Create a Comma Separated File", S::PushButton},
        {"ImportCSVButton", "Import CSV", "Import a Comma Separated File", S::PushButton},
        {"PasswordGeneratorButton", "Password Generator", "Password Generator Application", S::PushButton},
        {"HelpButton", "Help", "Help", S::PushButton},
    };
    // The table follows the toolbar's order: index 3 is a space and index 7 a separator.
    QCOMPARE(bar->Count(), 14);
    for (int i = 0; i < 14; ++i) {
        const platform::ToolItem *item = bar->Item(i);
        QCOMPARE(item->Name, QLatin1String(expected[i].name));
        QCOMPARE(item->Caption, QLatin1String(expected[i].caption));
        QCOMPARE(item->HelpTag, QLatin1String(expected[i].helpTag));
        QVERIFY(item->ItemStyle == expected[i].style);
        // Every button shows its picture; spacers have none.
        QCOMPARE(bool(item->Icon), expected[i].style == S::PushButton);
    }
    // The named members must be the items at those positions.
    QCOMPARE(bar->ToolItem2, bar->Item(3));
    QCOMPARE(bar->HelpButton, bar->Item(13));
    for (int i = 0; i < 14; ++i) {
        // Go (2), Edit (5) and Delete (6) act on a selected row, so they are the only items
        // disabled at opening.
        const bool rowCommand = i == 2 || i == 5 || i == 6;
        QCOMPARE(bar->Item(i)->Enabled(), !rowCommand);
    }
}

void MainWindowTest::opensAtStoredSizeCentredWithRowCommandsOff_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("left");
    // (1440 - 1101) / 2 = 169.5, which gives 169. On the 2048-wide screen, (2048 - 1024) / 2 = 512
    // exactly.
    QTest::newRow("1440 screen") << QSize(1440, 900) << 1101 << 169;
    QTest::newRow("exact half") << QSize(2048, 1152) << 1024 << 512;
}

void MainWindowTest::opensAtStoredSizeCentredWithRowCommandsOff() {
    QFETCH(QSize, screen);
    QFETCH(int, width);
    QFETCH(int, left);
    h->setScreenSize(screen);
    Orvalis *w = open(width, 634, QStringLiteral("15"));
    QCOMPARE(w->Width(), width);
    QCOMPARE(w->Height(), 634);
    // The top is 100 in both rows, not centred vertically.
    QCOMPARE(w->Top(), 100);
    QCOMPARE(w->Left(), left);
    QCOMPARE(w->TabPanel1Value(), 0);
    QCOMPARE(w->Listbox1->TextSize(), 15.0);
    QCOMPARE(w->Listbox2->TextSize(), 15.0);
    QVERIFY(!w->MainToolbar1->DeleteButton->Enabled());
    QVERIFY(!w->MainToolbar1->EditButton->Enabled());
    QVERIFY(!w->MainToolbar1->GoButton->Enabled());
    QCOMPARE(w->TNOE->Text(), QStringLiteral("0"));
    // The menu commands stay enabled even though the toolbar's row commands start off.
    for (platform::MenuItem *item :
         {w->CommandsLockScreen(), w->CommandsPasswordGenerator(), w->CommandsBackupDatabase(),
          w->CommandsRestoreDatabase(), w->CommandsExportCSV(), w->CommandsImportCSV(),
          w->CommandsChangeMasterPassword(), w->CommandsDeleteSheet(), w->CommandsShowTips(), w->CommandsHelp(),
          w->CommandsAbout(), w->CommandsCheckForNewVersion()})
        QVERIFY2(item->Enabled(), qPrintable(item->Name()));
}

void MainWindowTest::nonsenseSizesKeepTheWindowUsable_data() {
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<QString>("textSize");
    QTest::addColumn<double>("listSize");
    // Sizes are held to 1024..32000 wide and 600..32000 high. A text size keeps its leading
    // number, so "17abc" gives 17, and one with no number gives 0.
    QTest::newRow("zeros") << qint64(0) << qint64(0) << "0" << 0.0;
    QTest::newRow("negative") << qint64(-5) << qint64(-600) << "letters" << 0.0;
    QTest::newRow("huge") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::min() << "17abc"
                          << 17.0;
    QTest::newRow("fractional text size") << qint64(1200) << qint64(700) << "13.5" << 13.5;
}

void MainWindowTest::nonsenseSizesKeepTheWindowUsable() {
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(QString, textSize);
    QFETCH(double, listSize);
    Orvalis *w = open(width, height, textSize);
    QVERIFY(w->Width() >= 1024 && w->Width() <= 32000);
    QVERIFY(w->Height() >= 600 && w->Height() <= 32000);
    QCOMPARE(w->Listbox1->TextSize(), listSize);
    // Even with a text size of 0, the list's font keeps a positive point size.
    QVERIFY(w->Listbox1->font().pointSizeF() > 0);
    w->Close();
    // The size written back is the one asked for, within the window's own bounds, whatever the screen allowed.
    const QList<QByteArray> lines = prefs().split('\n');
    // For example, width 0 is stored as 1024, the qint64 maximum as 32000, and a height of the
    // qint64 minimum as 600.
    QCOMPARE(lines.value(1).toLongLong(), std::clamp<qint64>(width, 1024, 32000));
    QCOMPARE(lines.value(2).toLongLong(), std::clamp<qint64>(height, 600, 32000));
    QCOMPARE(lines.value(3), QByteArray(listSize == 13.5 ? "13.5" : listSize == 17 ? "17" : "0"));
}

// Marks in the table below: all the room the area leaves (less the frame, and the menu bar and
// toolbar for the height), or the top that puts the frame's bottom edge on the area's.
constexpr int Fill = -1;
// Both marks are -1, a value no row uses as a real width, height or top.
constexpr int Bottom = -1;

void MainWindowTest::opensInsideTheScreensAvailableArea_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("fits: as stored, top 100, centred")
        << QSize(1440, 900) << QRect(0, 0, 1440, 900) << QSize(1101, 634) << QSize(1101, 634) << QPoint(169, 100);
    // A 768-high screen can't fit the window at top 100, so it moves up. Left is (1366 - 1101) / 2
    // = 132.
    QTest::newRow("1366x768: moved up until the bottom row shows")
        << QSize(1366, 768) << QRect(0, 0, 1366, 768) << QSize(1101, 634) << QSize(1101, 634) << QPoint(132, Bottom);
    // 1024 wide less the frame is under 1101, so the width fills the area from x 0.
    QTest::newRow("1024x768: narrower, from the left edge")
        << QSize(1024, 768) << QRect(0, 0, 1024, 768) << QSize(1101, 634) << QSize(Fill, 634) << QPoint(0, Bottom);
    QTest::newRow("30000x20000: held to the area")
        << QSize(1440, 900) << QRect(0, 0, 1440, 900) << QSize(30000, 20000) << QSize(Fill, Fill) << QPoint(0, 0);
    // Left stays 132, which is centred on the whole 1366-wide screen; centring on the area would
    // give 64 + (1302 - 1101) / 2 = 164.
    QTest::newRow("panel above, dock on the left")
        << QSize(1366, 768) << QRect(64, 32, 1302, 736) << QSize(1101, 634) << QSize(1101, 634) << QPoint(132, Bottom);
    // The area is 1080 wide from x 200, less than 1101, so the width fills it and the window
    // starts at the area's left edge.
    QTest::newRow("dock on the left pushes it right")
        << QSize(1280, 1024) << QRect(200, 0, 1080, 1024) << QSize(1101, 634) << QSize(Fill, 634) << QPoint(200, 100);
    // The area wins over the 1024 by 600 minimum, so the window fills the 800 by 600 area and ends
    // up below its own minimum.
    QTest::newRow("smaller than the minimum size: below it")
        << QSize(800, 600) << QRect(0, 0, 800, 600) << QSize(1101, 634) << QSize(Fill, Fill) << QPoint(0, 0);
    // A stored 500 by 300 is raised to the 1024 by 600 minimum and centred: (1920 - 1024) / 2 =
    // 448.
    QTest::newRow("below the minimum on a big screen")
        << QSize(1920, 1080) << QRect(0, 0, 1920, 1080) << QSize(500, 300) << QSize(1024, 600) << QPoint(448, 100);
}

void MainWindowTest::opensInsideTheScreensAvailableArea() {
    QFETCH(QSize, screen);
    QFETCH(QRect, area);
    QFETCH(QSize, stored);
    QFETCH(QSize, size);
    QFETCH(QPoint, place);
    h->setScreenSize(screen);
    platform::seams().screenArea = [area] {
        return area;
    };
    Orvalis *w = open(stored.width(), stored.height());
    // Height() excludes the bars that height() includes, so the difference is their height, which
    // the Fill and Bottom marks need.
    const int chrome = w->height() - w->Height(); // menu bar and toolbar
    // The window frame's extra size around the widget.
    const QSize frame = w->frameGeometry().size() - w->size();
    if (size.width() == Fill)
        size.setWidth(area.width() - frame.width());
    if (size.height() == Fill)
        size.setHeight(area.height() - frame.height() - chrome);
    if (place.y() == Bottom)
        place.setY(area.y() + area.height() - frame.height() - chrome - size.height());
    QCOMPARE(QSize(w->Width(), w->Height()), size);
    QCOMPARE(QPoint(w->Left(), w->Top()), place);
    QVERIFY(area.contains(w->frameGeometry()));

    // Every control of the bottom row and the toolbar lies inside the area.
    QApplication::processEvents();
    for (QWidget *control : {static_cast<QWidget *>(w->Bsize1), static_cast<QWidget *>(w->TNOE),
                             static_cast<QWidget *>(w->Label1), static_cast<QWidget *>(w->MainToolbar1)}) {
        const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
        QVERIFY2(area.contains(onScreen), qPrintable(control->metaObject()->className()));
    }
}

void MainWindowTest::theSizeTheUserGivesIsStored_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("dragged"); // the content size the user drags the window to; no height: untouched
    QTest::addColumn<bool>("quit");
    QTest::addColumn<QSize>("kept");
    // A default QSize has height -1, so the untouched rows skip the drag.
    const QSize untouched;
    QTest::newRow("1440x900, untouched") << QSize(1440, 900) << QSize(1101, 634) << untouched << false
                                         << QSize(1101, 634);
    // A screen that holds the window smaller changes nothing stored.
    QTest::newRow("1024x768, untouched") << QSize(1024, 768) << QSize(1101, 634) << untouched << false
                                         << QSize(1101, 634);
    QTest::newRow("1024x768, untouched, toolbar Quit")
        << QSize(1024, 768) << QSize(1101, 634) << untouched << true << QSize(1101, 634);
    QTest::newRow("800x600, untouched") << QSize(800, 600) << QSize(1101, 634) << untouched << true << QSize(1101, 634);
    QTest::newRow("30000x20000 held, untouched")
        << QSize(1366, 768) << QSize(30000, 20000) << untouched << false << QSize(30000, 20000);
    // What the user drags it to is kept, but never below the window's own minimum.
    QTest::newRow("1440x900, dragged") << QSize(1440, 900) << QSize(1101, 634) << QSize(1200, 650) << false
                                       << QSize(1200, 650);
    QTest::newRow("1366x768, dragged, toolbar Quit")
        << QSize(1366, 768) << QSize(30000, 20000) << QSize(1200, 650) << true << QSize(1200, 650);
    // A drag to 900 by 550 is kept as the 1024 by 600 minimum, even though an 800 by 600 screen
    // can't show that.
    QTest::newRow("800x600, dragged past the screen's edge")
        << QSize(800, 600) << QSize(1101, 634) << QSize(900, 550) << true << QSize(1024, 600);
    // Fill keeps the current width, so only the height is dragged.
    QTest::newRow("1024x768, dragged taller only")
        << QSize(1024, 768) << QSize(1101, 634) << QSize(Fill, 620) << false << QSize(1024, 620);
}

void MainWindowTest::theSizeTheUserGivesIsStored() {
    QFETCH(QSize, screen);
    QFETCH(QSize, stored);
    QFETCH(QSize, dragged);
    QFETCH(bool, quit);
    QFETCH(QSize, kept);
    h->setScreenSize(screen);
    Orvalis *w = open(stored.width(), stored.height());
    const int chrome = w->height() - w->Height();
    // The content room the screen leaves: the screen less the frame and the chrome's height.
    const QSize room = screen - (w->frameGeometry().size() - w->size()) - QSize(0, chrome);
    // A small screen shows the window smaller than stored, for example 1101 wide on a 1024-wide
    // screen, but that shrink is not written back.
    QCOMPARE(QSize(w->Width(), w->Height()), stored.boundedTo(room));
    if (dragged.height() > 0) {
        if (dragged.width() == Fill)
            dragged.setWidth(w->Width());
        // resize takes the whole widget height, while Width and Height measure the content only,
        // so the chrome is added back.
        w->resize(dragged.width(), dragged.height() + chrome); // as the window system does while the user drags
        QApplication::processEvents();
        QCOMPARE(QSize(w->Width(), w->Height()), dragged);
    }
    if (quit) {
        w->MainToolbar1->Click(w->MainToolbar1->QuitButton);
        QCOMPARE(h->quitCodes, QList<int>{0});
    } else {
        w->Close();
    }
    const QList<QByteArray> lines = prefs().split('\n');
    QCOMPARE(QSize(lines.value(1).toInt(), lines.value(2).toInt()), kept);

    // The next main window on the same screen opens at what was kept, as far as the screen allows.
    w = platform::ImplicitInstance<Orvalis>();
    QCOMPARE(QSize(w->Width(), w->Height()), kept.boundedTo(room));
}

void MainWindowTest::everyWayOfQuittingKeepsTheTipsWindowsChoice_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("toolbar Quit") << "toolbar";
    QTest::newRow("File > Quit") << "menu";
    QTest::newRow("Ctrl+Q in the tips window") << "key";
    QTest::newRow("a restore's quit") << "restore";
}

void MainWindowTest::everyWayOfQuittingKeepsTheTipsWindowsChoice() {
    QFETCH(QString, way);
    h->createDatabase();
    const QString backup = h->desktop() + QStringLiteral("/TSYBackup-2024-5-6-1230-00.qdb");
    QVERIFY(QFile::copy(h->databaseFile(), backup));
    // Each run has windows at new addresses: closed in no set order, as they once were, the tips window
    // would close after the main window in about half of the runs, and all eight would pass once in 256.
    App::Instance()->WritePrefs();
    for (int run = 0; run < 8; ++run) {
        Module1::PrefsTipsTicked = 1;
        Orvalis *w = platform::ImplicitInstance<Orvalis>();
        QPointer<InfoWindow> tips = platform::ImplicitInstance<InfoWindow>();
        QVERIFY(tips->CheckBox1->isChecked());
        tips->CheckBox1->click(); // "Show tips on startup" unticked, the window left open
        if (way == QLatin1String("toolbar")) {
            w->MainToolbar1->Click(w->MainToolbar1->QuitButton);
        } else if (way == QLatin1String("menu")) {
            QVERIFY(MainMenuBar::Instance()->FindItem(QStringLiteral("FileQuit"))->Trigger());
        } else if (way == QLatin1String("key")) {
            tips->activateWindow();
            // The key must reach the tips window itself, so the test waits until it is active.
            QVERIFY(QTest::qWaitForWindowActive(tips));
            QTest::keyClick(tips->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        } else {
            h->choose(backup);
            h->answer(true);
            w->MainToolbar1->Click(w->MainToolbar1->RestoreDatabaseButton);
            // Index 1 is the exit notice that follows the warning, so the restore went all the way
            // through.
            QCOMPARE(h->takeMessages().value(1),
                     QStringLiteral("Tessary will now exit\nRestart with restored databases password"));
        }
        QCOMPARE(h->quitCodes, QList<int>{0});
        QVERIFY(!tips || tips->IsClosed());
        // The first preferences line is the tips choice, and 0 shows the unticked box was read
        // before the tips window closed.
        QCOMPARE(prefs().split('\n').value(0), QByteArray("0"));
        // Cleared so the next run makes new windows and starts with no quit codes.
        testing::Harness::closeAllWindows();
        h->quitCodes.clear();
    }
}

void MainWindowTest::resizingAnchorsTheControls() {
    Orvalis *w = open(1024, 600);
    QCOMPARE(w->TabPanel1->geometry(), QRect(20, 14, 984, 532));
    const QRect list = w->Listbox1->geometry();
    w->SetWidth(1124);
    w->SetHeight(650);
    QCoreApplication::processEvents();
    // Growing the window by 100 by 50 grows the tab panel and the list by the same amounts, while
    // their origin stays put.
    QCOMPARE(w->TabPanel1->geometry(), QRect(20, 14, 1084, 582));
    QCOMPARE(w->Listbox1->size(), list.size() + QSize(100, 50));
    // The bottom row keeps its distance from the bottom edge. Label2 and TNOE also keep theirs
    // from the right edge: TNOE ends at 1097, 27 short of 1124.
    QCOMPARE(w->Bsize1->geometry(), QRect(86, 611, 37, 19));
    QCOMPARE(w->Bsize8->geometry(), QRect(404, 611, 37, 19));
    QCOMPARE(w->Label1->geometry(), QRect(12, 612, 73, 18));
    QCOMPARE(w->Label2->geometry(), QRect(853, 610, 157, 20));
    QCOMPARE(w->TNOE->geometry(), QRect(1022, 610, 75, 20));
    QCOMPARE(w->OpacitySlider->geometry(), QRect(558, 613, 160, 23));

    // Sizes under the minimum are raised to 1024 by 600, and at that size the slider and Label3
    // are hidden.
    w->SetWidth(900);
    w->SetHeight(500);
    QCOMPARE(w->Width(), 1024);
    QCOMPARE(w->Height(), 600);
    QVERIFY(!w->OpacitySlider->isVisible());
    QVERIFY(!w->Label3->isVisible());
}

void MainWindowTest::textSizeButtonsReachThePreferencesAtClose() {
    Orvalis *w = open();
    const QList<QPushButton *> buttons = {w->Bsize1, w->Bsize2, w->Bsize3, w->Bsize4,
                                          w->Bsize5, w->Bsize6, w->Bsize7, w->Bsize8};
    // Button n sets text size 12 + n, from 13 for the first to 20 for the eighth, in both lists
    // and the preference at once.
    for (int n = 1; n <= 8; ++n) {
        QCOMPARE(buttons[n - 1]->text(), QString::number(12 + n));
        buttons[n - 1]->click();
        QCOMPARE(w->Listbox1->TextSize(), double(12 + n));
        QCOMPARE(w->Listbox2->TextSize(), double(12 + n));
        QCOMPARE(Module1::PrefsListboxSize, QString::number(12 + n));
    }
    // Bsize5 leaves 17, the value expected in the file.
    w->Bsize5->click();
    QVERIFY(!QFile::exists(h->prefsFile())); // nothing is written before the window closes
    w->Close();
    // The lines hold the tips choice, width, height and text size, each ending in a newline.
    QCOMPARE(prefs(), QByteArray("1\n1101\n634\n17\n"));

    // The next main window of the run opens at that size.
    Orvalis *next = platform::ImplicitInstance<Orvalis>();
    // The closed window is not reused; a new one opens with the kept 17.
    QVERIFY(next != w);
    QCOMPARE(next->Listbox2->TextSize(), 17.0);
}

void MainWindowTest::closingEmptiesClipboardAndWritesPreferences() {
    Orvalis *w = open();
    platform::SetClipboardText(QStringLiteral("a copied password"));
    w->SetWidth(1200);
    w->SetHeight(700);
    w->Close();
    // Closing the window empties the clipboard, so copied text does not outlast it.
    QCOMPARE(platform::ClipboardText(), QString());
    // The size set through SetWidth and SetHeight is the one written.
    QCOMPARE(prefs(), QByteArray("1\n1200\n700\n13\n"));
}

void MainWindowTest::implicitInstanceIsSharedUntilClosed() {
    Orvalis *w = open();
    // Until Close, both calls give the same window. After it, OpenInstance gives null and
    // ImplicitInstance makes a new window.
    QCOMPARE(platform::ImplicitInstance<Orvalis>(), w);
    QCOMPARE(platform::OpenInstance<Orvalis>(), w);
    w->TabPanel1->setCurrentIndex(1);
    w->Close();
    QCOMPARE(platform::OpenInstance<Orvalis>(), nullptr);
    Orvalis *next = platform::ImplicitInstance<Orvalis>();
    QVERIFY(next != w);
    // The tab chosen on the old window is not carried over, so the new window opens on tab 0.
    QCOMPARE(next->TabPanel1Value(), 0);
}

void MainWindowTest::opacitySliderNeverGoesBelowFifteenPercent_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("opacity");
    QTest::newRow("0") << 0 << 0.15;
    QTest::newRow("15") << 15 << 0.15;
    QTest::newRow("50") << 50 << 0.5;
    QTest::newRow("100") << 100 << 1.0;
}

void MainWindowTest::opacitySliderNeverGoesBelowFifteenPercent() {
    QFETCH(int, value);
    QFETCH(double, opacity);
    Orvalis *w = open();
    // For 100, the slider first moves to 99 so that setValue(100) is a real change. QSlider
    // signals only when its value changes.
    w->OpacitySlider->setValue(value == 100 ? 99 : value);
    w->OpacitySlider->setValue(value);
    // Values under 15 give an opacity of 0.15, and the rest give value / 100, so 50 gives 0.5.
    QVERIFY(qAbs(w->windowOpacity() - opacity) < 0.01);
}

TESSARY_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
