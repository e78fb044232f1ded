/*
 * Tests the application's one menu bar: its three menus with each item's name, text, shortcut and
 * kind, and how its separators are drawn. It also checks that the main window's item accessors and
 * its shown QMenuBar reach those same menus. The remaining tests trigger items: Quit ends the run,
 * the Edit items act on whichever text field has focus, and a Commands item runs only while a main
 * window is open. Every item is reached through MainMenuBar::Instance(), either by position or by
 * name through FindItem.
 */
#include "app/App.h"
#include "app/Module1.h"
#include "help/InfoWindow.h"
#include "mainwindow/MainMenuBar.h"
#include "mainwindow/Orvalis.h"
#include "platform/MenuBar.h"
#include "support/TestCase.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using platform::MenuItem;

// QtTest runs each private slot as its own test function, in the order they are declared.
class MenuBarTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void barHoldsEveryItemInOrder();
    void separatorsAreBareLines();
    void windowAccessorsFindEveryItem();
    void quitItemClosesWindowsAndQuits();
    void editItemsActOnTheFocusedField();
    void commandsRunOnlyWhileAMainWindowIsOpen();
};

void MenuBarTest::barHoldsEveryItemInOrder() {
    // One row of the table below; the shortcut is the platform text form, an empty string meaning
    // none.
    struct Row {
        const char *name, *text, *shortcut;
        MenuItem::Kind kind;
    };
    using K = MenuItem::Kind;
    // Each inner list is one menu: its first row is the menu title, the rest are its items in
    // order, and a text of "-" marks a separator; the title rows' shortcut and kind are not
    // checked.
    const QList<QList<Row>> menus = {
        {{"FileMenu", "&File", "", K::Plain}, {"FileQuit", "&Quit", "Cmd+Q", K::Quit}},
        {{"EditMenu", "&Edit", "", K::Plain},
         {"EditUndo", "&Undo", "Cmd+Z", K::Plain},
         {"EditSeparator1", "-", "", K::Plain},
         {"EditCut", "Cu&t", "Cmd+X", K::Plain},
         {"EditCopy", "&Copy", "Cmd+C", K::Plain},
         {"EditPaste", "&Paste", "Cmd+V", K::Plain},
         {"EditClear", "&Delete", "", K::Plain},
         {"EditSeparator2", "-", "", K::Plain},
         {"EditSelectAll", "Select &All", "Cmd+A", K::Plain}},
        {{"Commands", "Commands", "", K::Plain},
         {"CommandsLockScreen", "Lock Screen", "Cmd+L", K::Plain},
         {"CommandsPasswordGenerator", "Password Generator", "Cmd+P", K::Plain},
         {"UntitledSeparator", "-", "", K::Plain},
         {"CommandsBackupDatabase", "Backup Database", "", K::Plain},
         {"CommandsRestoreDatabase", "Restore Database", "", K::Plain},
         {"CommandsExportCSV", "Export CSV", "", K::Plain},
         {"CommandsImportCSV", "Import CSV", "", K::Plain},
         {"UntitledItem71", "-", "", K::Plain},
         {"CommandsChangeMasterPassword", "Change Master Password", "Cmd+M", K::Plain},
         {"UntitledItem21", "-", "", K::Plain},
         {"CommandsDeleteSheet", "Delete Data - Whole Sheet", "", K::Plain},
         {"UntitledItem91", "-", "", K::Plain},
         {"CommandsShowTips", "Show Tips", "", K::Plain},
         {"CommandsHelp", "Help", "", K::Plain},
         {"CommandsAbout", "About Tessary", "", K::Application},
         {"CommandsCheckForNewVersion", "Check For Update", "", K::Application}},
    };
    // Instance() must hand back the same bar on every call, so every window and test sees one set
    // of items.
    MainMenuBar *bar = MainMenuBar::Instance();
    QCOMPARE(bar, MainMenuBar::Instance());
    QCOMPARE(bar->Count(), 3);
    for (int m = 0; m < menus.size(); ++m) {
        MenuItem *title = bar->Item(m);
        QCOMPARE(title->Name(), QLatin1String(menus[m][0].name));
        QCOMPARE(title->Text(), QLatin1String(menus[m][0].text));
        // The title's item count excludes the title row itself, e.g. File has two rows and so
        // exactly one item.
        QCOMPARE(title->Count(), menus[m].size() - 1);
        for (int i = 1; i < menus[m].size(); ++i) {
            const Row &row = menus[m][i];
            // Row i of the table is item i-1 of the menu, because row 0 describes the title.
            MenuItem *item = title->Item(i - 1);
            QCOMPARE(item->Name(), QLatin1String(row.name));
            QCOMPARE(item->Text(), QLatin1String(row.text));
            QCOMPARE(item->KeyboardShortcut(), QLatin1String(row.shortcut));
            QVERIFY(item->ItemKind() == row.kind);
            // Every item, separators included, is both auto-enabled and visible.
            QVERIFY(item->AutoEnable() && item->Visible());
            // The action is a separator exactly when the table text is "-", and never otherwise.
            QCOMPARE(item->Action()->isSeparator(), QByteArray(row.text) == "-");
        }
    }
    // "Cmd+" is the platform's command key.
    QCOMPARE(bar->FindItem(QStringLiteral("CommandsLockScreen"))->Action()->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_L));
}

// Renders each real menu and compares every separator's pixels with a separator cut from a
// reference QMenu built by the toolkit.
void MenuBarTest::separatorsAreBareLines() {
    // A separator looks exactly like one the toolkit makes without any text.
    int separators = 0;
    for (const char *name : {"FileMenu", "EditMenu", "Commands"}) {
        QMenu *menu = MainMenuBar::Instance()->Child(QLatin1String(name))->Menu();
        // Lays the menu out first so its size and action geometry are final before it is grabbed.
        menu->adjustSize();
        const QImage shown = menu->grab().toImage();
        // The reference menu puts its separator between two ordinary actions, so it sits between
        // neighbours as the real separators do.
        QMenu bare;
        bare.addAction(QStringLiteral("x"));
        QAction *line = bare.addSeparator();
        bare.addAction(QStringLiteral("y"));
        // Matching the real menu's width makes the reference separator's rectangle the same width,
        // so the two images can compare equal.
        bare.setFixedWidth(menu->width());
        bare.adjustSize();
        // Crops the reference image to just the separator's rectangle.
        const QImage expected = bare.grab().toImage().copy(bare.actionGeometry(line));
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                continue;
            ++separators;
            QCOMPARE(shown.copy(menu->actionGeometry(action)), expected);
        }
    }
    // Six separators in all: two in Edit and four in Commands, matching the "-" rows of the table
    // above.
    QCOMPARE(separators, 6);
}

// Each named accessor on the main window must return an item, in the same order as the bar's
// table.
void MenuBarTest::windowAccessorsFindEveryItem() {
    h->createDatabase();
    Orvalis *w = platform::ImplicitInstance<Orvalis>();
    const QList<MenuItem *> items = {w->FileMenu(),
                                     w->FileQuit(),
                                     w->EditMenu(),
                                     w->EditUndo(),
                                     w->EditSeparator1(),
                                     w->EditCut(),
                                     w->EditCopy(),
                                     w->EditPaste(),
                                     w->EditClear(),
                                     w->EditSeparator2(),
                                     w->EditSelectAll(),
                                     w->Commands(),
                                     w->CommandsLockScreen(),
                                     w->CommandsPasswordGenerator(),
                                     w->UntitledSeparator(),
                                     w->CommandsBackupDatabase(),
                                     w->CommandsRestoreDatabase(),
                                     w->CommandsExportCSV(),
                                     w->CommandsImportCSV(),
                                     w->UntitledItem71(),
                                     w->CommandsChangeMasterPassword(),
                                     w->UntitledItem21(),
                                     w->CommandsDeleteSheet(),
                                     w->UntitledItem91(),
                                     w->CommandsShowTips(),
                                     w->CommandsHelp(),
                                     w->CommandsAbout(),
                                     w->CommandsCheckForNewVersion()};
    // 28 accessors: three menu titles plus 1 File, 8 Edit and 16 Commands items.
    QCOMPARE(items.size(), 28);
    for (MenuItem *item : items)
        QVERIFY(item);
    QCOMPARE(items.last()->Name(), QStringLiteral("CommandsCheckForNewVersion"));
    QVERIFY(w->FileQuit()->ItemKind() == MenuItem::Kind::Quit);
    // The main window shows the same menus as the application's one menu bar.
    auto *shown = w->findChild<QMenuBar *>();
    QVERIFY(shown);
    QCOMPARE(shown->actions().size(), 3);
    // Pointer equality: the window's third menu is the very QMenu object behind the bar's third
    // title, not a copy of it.
    QCOMPARE(shown->actions().at(2)->menu(), MainMenuBar::Instance()->Item(2)->Menu());
}

// The preferences file is written once and then deleted, so finding it again afterwards shows that
// quitting wrote the preferences.
void MenuBarTest::quitItemClosesWindowsAndQuits() {
    h->createDatabase();
    App::Instance()->WritePrefs();
    QFile::remove(h->prefsFile());
    // Main-window preferences are set before the window is obtained.
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *w = platform::ImplicitInstance<Orvalis>();
    // Trigger returns true when the item was handled.
    QVERIFY(MainMenuBar::Instance()->FindItem(QStringLiteral("FileQuit"))->Trigger());
    // Exactly one quit was requested, with exit code 0.
    QCOMPARE(h->quitCodes, QList<int>{0});
    QVERIFY(w->IsClosed()); // its close handler ran: the preferences are written
    QVERIFY(QFile::exists(h->prefsFile()));
}

// Builds a bare platform window holding one line edit and drives the Edit items against it,
// without any main window.
void MenuBarTest::editItemsActOnTheFocusedField() {
    platform::Window::Design design;
    design.size = QSize(200, 50);
    auto *window = new platform::Window(design);
    auto *field = new QLineEdit(QStringLiteral("hello"));
    window->Place(field, 10, 10, 150, 22);
    window->Show();
    QApplication::setActiveWindow(window);
    field->setFocus();
    // Focus arrives through the event loop, so this waits for it instead of checking at once.
    QTRY_VERIFY(field->hasFocus());

    MainMenuBar *bar = MainMenuBar::Instance();
    bar->FindItem(QStringLiteral("EditSelectAll"))->Trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("hello"));
    // Cut empties the field after Select All, and Paste brings the text back from the clipboard.
    bar->FindItem(QStringLiteral("EditCut"))->Trigger();
    QCOMPARE(field->text(), QString());
    bar->FindItem(QStringLiteral("EditPaste"))->Trigger();
    QCOMPARE(field->text(), QStringLiteral("hello"));
    bar->FindItem(QStringLiteral("EditSelectAll"))->Trigger();
    // Delete clears the selected text, and Undo then restores it through the line edit's own undo.
    bar->FindItem(QStringLiteral("EditClear"))->Trigger();
    QCOMPARE(field->text(), QString());
    bar->FindItem(QStringLiteral("EditUndo"))->Trigger();
    QCOMPARE(field->text(), QStringLiteral("hello"));
    window->Close();
}

// Show Tips must refuse and open nothing until a main window exists, and refuse again after that
// window is closed.
void MenuBarTest::commandsRunOnlyWhileAMainWindowIsOpen() {
    h->createDatabase();
    MenuItem *showTips = MainMenuBar::Instance()->FindItem(QStringLiteral("CommandsShowTips"));
    QVERIFY(!showTips->Trigger());
    QCOMPARE(platform::OpenInstance<InfoWindow>(), nullptr);

    Orvalis *w = platform::ImplicitInstance<Orvalis>();
    QVERIFY(showTips->Trigger());
    InfoWindow *tips = platform::OpenInstance<InfoWindow>();
    QVERIFY(tips);
    // A second trigger still succeeds but reuses the open tips window rather than opening another
    // one.
    QVERIFY(showTips->Trigger());
    QCOMPARE(platform::OpenInstance<InfoWindow>(), tips);

    tips->Close();
    w->Close();
    QVERIFY(!showTips->Trigger());
    QCOMPARE(platform::OpenInstance<InfoWindow>(), nullptr);
}

TESSARY_TEST_MAIN(MenuBarTest)
#include "tst_menubar.moc"
