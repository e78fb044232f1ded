/*
 * Tests of the main window's commands, reached through toolbar buttons, Commands menu items and
 * Ctrl shortcuts. Each test first logs in through login(), which prepares a database with one
 * tessary row and returns the Orvalis window that the login opens. Results are read back through
 * platform::OpenInstance for each window class, the clipboard, the preferences file and the
 * recorded quit codes. The lock command closes the main window, keeps entry windows hidden for
 * after the next login, closes the other windows and brings back the login form.
 */
#include "access/LoginForm.h"
#include "access/w_MasterPassword.h"
#include "app/App.h"
#include "app/Module1.h"
#include "editors/w_edit_tab0.h"
#include "editors/w_insert_tab0.h"
#include "editors/w_insert_tab1.h"
#include "generator/w_PasswordGenerator.h"
#include "help/InfoWindow.h"
#include "help/wAbout.h"
#include "help/w_Help.h"
#include "mainwindow/MainMenuBar.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Listbox.h"
#include "platform/MenuBar.h"
#include "platform/System.h"
#include "support/TestCase.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

class CommandsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void spacersDoNothing();
    void newOpensTheVisibleSheetsInsertWindow();
    void windowCommandsBringBackTheOpenWindow_data();
    void windowCommandsBringBackTheOpenWindow();
    void quitEmptiesClipboardWritesSizeAndQuits();
    void lockScreenHidesEntryWindowsClosesTheRestAndReturnsToLogin_data();
    void lockScreenHidesEntryWindowsClosesTheRestAndReturnsToLogin();
    void menuHandlersAnswerFalse();
    void commandsAreDisabledWhileNoMainWindowIsOpen();
    void commandShortcutsWorkFromEveryWindow_data();
    void commandShortcutsWorkFromEveryWindow();

private:
    Orvalis *login() {
        h->createDatabase();
        App::Instance()->WritePrefs();
        // This one row gives the list something to select and edit, and it is the only row counted
        // after a new login.
        h->exec(QStringLiteral("INSERT INTO tessary VALUES (1, 'bank', 'bank.example', 'me', 'secret', 'today')"));
        LoginForm *form = platform::ImplicitInstance<LoginForm>();
        form->TextField2->setText(QStringLiteral("5079"));
        Module1::PrefsTipsTicked = 0;
        form->PushButton1->click();
        Orvalis *main = platform::OpenInstance<Orvalis>();
        // QVERIFY needs a function returning void, so it runs in a lambda here. On failure the
        // lambda returns, and the null pointer is still returned.
        [&] {
            QVERIFY(main);
        }();
        return main;
    }
    // The twelve Commands items, enabled or not, as the menu bar's actions show them.
    static QList<bool> commandsEnabled() {
        // Separators are skipped, so the list holds one value per item and can be compared with
        // the twelve-element lists.
        QList<bool> enabled;
        const QList<QAction *> actions = MainMenuBar::Instance()->Child(QStringLiteral("Commands"))->Menu()->actions();
        for (QAction *action : actions) {
            if (!action->isSeparator())
                enabled << action->isEnabled();
        }
        return enabled;
    }
    // A key pressed with Ctrl in the window in front, delivered as the window system delivers it.
    static void pressCtrl(platform::Window *front, Qt::Key key) {
        // The window is activated and awaited first because the key goes to the active window.
        // Sending it to the window handle routes it as the window system would, shortcuts
        // included.
        front->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(front));
        QTest::keyClick(front->windowHandle(), key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    QByteArray prefs() const {
        QFile f(h->prefsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

void CommandsTest::spacersDoNothing() {
    Orvalis *w = login();
    // Both spacer items are run through the toolbar handler, and the same main window must still
    // be open afterwards.
    for (platform::ToolItem *spacer : {w->MainToolbar1->ToolItem2, w->MainToolbar1->ToolItem3}) {
        w->MainToolbar1_Action(spacer);
        QCOMPARE(platform::OpenInstance<Orvalis>(), w);
    }
    // Nothing else opened, asked or quit.
    int windows = 0;
    // Only visible platform windows are counted, so the main window must be the only one.
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows += widget->isVisible() && qobject_cast<platform::Window *>(widget) ? 1 : 0;
    QCOMPARE(windows, 1);
    QVERIFY(h->quitCodes.isEmpty());
}

void CommandsTest::newOpensTheVisibleSheetsInsertWindow() {
    Orvalis *w = login();
    // Insert opens the window for the current sheet: sheet 0 gives w_insert_tab0 and sheet 1 gives
    // w_insert_tab1.
    w->MainToolbar1->Click(w->MainToolbar1->InsertButton);
    QVERIFY(platform::OpenInstance<w_insert_tab0>());
    QCOMPARE(platform::OpenInstance<w_insert_tab1>(), nullptr);
    w->TabPanel1->setCurrentIndex(1);
    w->MainToolbar1->Click(w->MainToolbar1->InsertButton);
    w_insert_tab1 *phone = platform::OpenInstance<w_insert_tab1>();
    QVERIFY(phone);
    phone->TextField1->setText(QStringLiteral("typed"));
    // A second Insert returns the open window with its typed text intact, rather than a new one.
    w->MainToolbar1->Click(w->MainToolbar1->InsertButton);
    QCOMPARE(platform::OpenInstance<w_insert_tab1>(), phone);
    QCOMPARE(phone->TextField1->text(), QStringLiteral("typed"));
}

void CommandsTest::windowCommandsBringBackTheOpenWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("toolbar Password Generator") << "PasswordGeneratorButton";
    QTest::newRow("menu Password Generator") << "CommandsPasswordGenerator";
    QTest::newRow("toolbar Help") << "HelpButton";
    QTest::newRow("menu Help") << "CommandsHelp";
    QTest::newRow("menu Show Tips") << "CommandsShowTips";
    QTest::newRow("menu About") << "CommandsAbout";
    QTest::newRow("menu Change Master Password") << "CommandsChangeMasterPassword";
}

void CommandsTest::windowCommandsBringBackTheOpenWindow() {
    QFETCH(QString, command);
    Orvalis *w = login();
    // Names ending in Button click the matching toolbar item; any other name triggers that child
    // of the Commands menu.
    const auto run = [&] {
        if (command.endsWith(QLatin1String("Button"))) {
            for (int i = 0; i < w->MainToolbar1->Count(); ++i) {
                if (w->MainToolbar1->Item(i)->Name == command)
                    w->MainToolbar1->Click(w->MainToolbar1->Item(i));
            }
        } else {
            QVERIFY(w->Commands()->Child(command)->Trigger());
        }
    };
    // The command name selects which window class to look for, and the order of the checks
    // matters: "CommandsChangeMasterPassword" matches none of the substrings, so it falls through
    // to w_MasterPassword.
    const std::function<platform::Window *()> open = [&]() -> platform::Window * {
        if (command.contains(QLatin1String("Generator")))
            return platform::OpenInstance<w_PasswordGenerator>();
        if (command.contains(QLatin1String("Help")))
            return platform::OpenInstance<w_Help>();
        if (command.contains(QLatin1String("Tips")))
            return platform::OpenInstance<InfoWindow>();
        if (command.contains(QLatin1String("About")))
            return platform::OpenInstance<wAbout>();
        return platform::OpenInstance<w_MasterPassword>();
    };
    // A run opens the window, a second run returns the same one, and after a close a run opens a
    // new one.
    QCOMPARE(open(), nullptr);
    run();
    platform::Window *first = open();
    QVERIFY(first);
    run();
    QCOMPARE(open(), first);
    first->Close();
    run();
    QVERIFY(open() && open() != first);
}

void CommandsTest::quitEmptiesClipboardWritesSizeAndQuits() {
    Orvalis *w = login();
    w->SetWidth(1200);
    w->SetHeight(700);
    w->Bsize3->click();
    platform::SetClipboardText(QStringLiteral("copied secret"));
    // The preferences file is removed so that its presence afterwards proves Quit wrote it.
    QFile::remove(h->prefsFile());

    w->MainToolbar1->Click(w->MainToolbar1->QuitButton);
    QCOMPARE(h->quitCodes, QList<int>{0});
    QCOMPARE(platform::ClipboardText(), QString());
    // The lines are: tips 0 as set by login(), width 1200, height 700, and list size 15 after the
    // Bsize3 click.
    QCOMPARE(prefs(), QByteArray("0\n1200\n700\n15\n"));
    // Quitting closed the main window, whose close wrote the same values again.
    QVERIFY(w->IsClosed());
    QCOMPARE(prefs(), QByteArray("0\n1200\n700\n15\n"));
}

void CommandsTest::lockScreenHidesEntryWindowsClosesTheRestAndReturnsToLogin_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("toolbar") << false;
    QTest::newRow("menu") << true;
}

void CommandsTest::lockScreenHidesEntryWindowsClosesTheRestAndReturnsToLogin() {
    QFETCH(bool, fromMenu);
    Orvalis *w = login();
    w->SetWidth(1200);
    w->SetHeight(700);
    // Row 0 is selected so that Edit has an entry to open; the insert window is opened on sheet 1,
    // the telephone sheet.
    w->Listbox1->SetListIndex(0);
    w->MainToolbar1->Click(w->MainToolbar1->EditButton);
    w->TabPanel1->setCurrentIndex(1);
    w->MainToolbar1->Click(w->MainToolbar1->InsertButton);
    w->Commands()->Child(QStringLiteral("CommandsPasswordGenerator"))->Trigger();
    w->Commands()->Child(QStringLiteral("CommandsChangeMasterPassword"))->Trigger();
    w->Commands()->Child(QStringLiteral("CommandsHelp"))->Trigger();
    w->Commands()->Child(QStringLiteral("CommandsShowTips"))->Trigger();
    w->Commands()->Child(QStringLiteral("CommandsAbout"))->Trigger();
    QVERIFY(platform::OpenInstance<w_edit_tab0>() && platform::OpenInstance<w_insert_tab1>());
    platform::SetClipboardText(QStringLiteral("copied secret"));

    if (fromMenu)
        QVERIFY(w->Commands()->Child(QStringLiteral("CommandsLockScreen"))->Trigger());
    else
        w->MainToolbar1->Click(w->MainToolbar1->LockScreenButton);

    QVERIFY(w->IsClosed());
    // The entry windows keep what they hold for after the login, out of sight; the rest close.
    QPointer<w_edit_tab0> edit = platform::OpenInstance<w_edit_tab0>();
    QPointer<w_insert_tab1> insert = platform::OpenInstance<w_insert_tab1>();
    QVERIFY(edit && !edit->isVisible());
    QVERIFY(insert && !insert->isVisible());
    QCOMPARE(platform::OpenInstance<w_PasswordGenerator>(), nullptr);
    QCOMPARE(platform::OpenInstance<w_MasterPassword>(), nullptr);
    QCOMPARE(platform::OpenInstance<w_Help>(), nullptr);
    QCOMPARE(platform::OpenInstance<InfoWindow>(), nullptr);
    QCOMPARE(platform::OpenInstance<wAbout>(), nullptr);
    QCOMPARE(platform::ClipboardText(), QString());
    // mid(1, 2) takes the second and third lines, the width and height written at lock time.
    QCOMPARE(prefs().split('\n').mid(1, 2), (QList<QByteArray>{"1200", "700"}));
    LoginForm *form = platform::OpenInstance<LoginForm>();
    QVERIFY(form);

    // Logging in again opens a fresh main window on the first sheet, row commands off.
    form->TextField2->setText(QStringLiteral("5079"));
    form->PushButton1->click();
    Orvalis *next = platform::OpenInstance<Orvalis>();
    QVERIFY(next && next != w);
    // The new window starts on sheet 0 with the saved width, the row buttons disabled and one row
    // listed.
    QCOMPARE(next->TabPanel1Value(), 0);
    QCOMPARE(next->Width(), 1200);
    QVERIFY(!next->MainToolbar1->DeleteButton->Enabled());
    QVERIFY(!next->MainToolbar1->EditButton->Enabled());
    QVERIFY(!next->MainToolbar1->GoButton->Enabled());
    QCOMPARE(next->Listbox1->ListCount(), 1);
    // The hidden editor reappears still holding the entry with key 1.
    QVERIFY(edit && edit->isVisible() && edit->EntryKey == 1);
    QVERIFY(insert && insert->isVisible());
}

void CommandsTest::menuHandlersAnswerFalse() {
    Orvalis *w = login();
    // The queued answers are taken in the order the handlers below ask them.
    h->answer(false);        // export question
    h->answer(false);        // import question
    h->answer(false);        // whole-sheet warning
    h->choose(std::nullopt); // restore dialog
    QVERIFY(!w->_CommandsExportCSV_Action());
    QVERIFY(!w->_CommandsImportCSV_Action());
    QVERIFY(!w->_CommandsDeleteSheet_Action());
    QVERIFY(!w->_CommandsRestoreDatabase_Action());
    QVERIFY(!w->_CommandsPasswordGenerator_Action());
    QVERIFY(!w->_CommandsHelp_Action());
    QVERIFY(!w->_CommandsShowTips_Action());
    QVERIFY(!w->_CommandsAbout_Action());
    QVERIFY(!w->_CommandsChangeMasterPassword_Action());
    // Earlier messages are discarded, so the first message left is the backup's.
    h->takeMessages();
    QVERIFY(!w->_CommandsBackupDatabase_Action());
    QVERIFY(h->takeMessages().value(0).startsWith(QLatin1String("OK Backup created on your Desktop")));
    // Lock Screen runs last because it ends the session and brings back the login form.
    QVERIFY(!w->_CommandsLockScreen_Action());
    QVERIFY(platform::OpenInstance<LoginForm>());
}

void CommandsTest::commandsAreDisabledWhileNoMainWindowIsOpen() {
    // There are twelve Commands items; all are off until a main window is open.
    const QList<bool> off(12, false), on(12, true);
    h->createDatabase();
    App::Instance()->WritePrefs();
    Module1::PrefsTipsTicked = 0;
    LoginForm *form = platform::ImplicitInstance<LoginForm>();
    QCOMPARE(commandsEnabled(), off);
    // The login window's own menu bar shows them so; Quit and the editing commands stay usable.
    QMenuBar *bar = form->findChild<QMenuBar *>();
    // The login form's own menu bar shows the same Commands menu at its third position.
    QVERIFY(bar &&
            bar->actions().value(2)->menu() == MainMenuBar::Instance()->Child(QStringLiteral("Commands"))->Menu());
    QVERIFY(MainMenuBar::Instance()->FindItem(QStringLiteral("FileQuit"))->Enabled());
    QVERIFY(MainMenuBar::Instance()->FindItem(QStringLiteral("EditPaste"))->Enabled());
    // Before login, these shortcuts must open nothing and leave the login form in place.
    for (Qt::Key key : {Qt::Key_L, Qt::Key_P, Qt::Key_M})
        pressCtrl(form, key);
    QCOMPARE(platform::OpenInstance<w_PasswordGenerator>(), nullptr);
    QCOMPARE(platform::OpenInstance<w_MasterPassword>(), nullptr);
    QCOMPARE(platform::OpenInstance<LoginForm>(), form);

    form->TextField2->setText(QStringLiteral("5079"));
    form->PushButton1->click();
    QPointer<Orvalis> w = platform::OpenInstance<Orvalis>();
    QVERIFY(w);
    QCOMPARE(commandsEnabled(), on);

    pressCtrl(w, Qt::Key_L);
    // QPointer becomes null once the closed window is deleted, so either state counts as closed.
    QTRY_VERIFY(!w || w->IsClosed()); // a closed window deletes itself
    form = platform::OpenInstance<LoginForm>();
    QVERIFY(form);
    QCOMPARE(commandsEnabled(), off);
    // Triggering a disabled item returns false and opens nothing.
    QVERIFY(!MainMenuBar::Instance()->FindItem(QStringLiteral("CommandsPasswordGenerator"))->Trigger());
    QCOMPARE(platform::OpenInstance<w_PasswordGenerator>(), nullptr);

    form->TextField2->setText(QStringLiteral("5079"));
    form->PushButton1->click();
    QVERIFY(platform::OpenInstance<Orvalis>());
    QCOMPARE(commandsEnabled(), on);
}

void CommandsTest::commandShortcutsWorkFromEveryWindow_data() {
    QTest::addColumn<QString>("front");
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+P over a password editor") << "editor" << int(Qt::Key_P);
    QTest::newRow("Ctrl+M over the generator") << "generator" << int(Qt::Key_M);
    QTest::newRow("Ctrl+L over the help centre") << "help" << int(Qt::Key_L);
    QTest::newRow("Ctrl+L over a telephone editor") << "phone editor" << int(Qt::Key_L);
    QTest::newRow("Ctrl+P over the tips") << "tips" << int(Qt::Key_P);
    QTest::newRow("Ctrl+M over About") << "about" << int(Qt::Key_M);
    QTest::newRow("Ctrl+L over the master-password window") << "master" << int(Qt::Key_L);
    QTest::newRow("Ctrl+P over the main window") << "main" << int(Qt::Key_P);
}

void CommandsTest::commandShortcutsWorkFromEveryWindow() {
    QFETCH(QString, front);
    QFETCH(int, key);
    QPointer<Orvalis> w = login();
    // Each lambda yields the window to put in front; "main" returns the logged-in window through
    // the QPointer.
    const QHash<QString, std::function<platform::Window *()>> windows = {
        {"editor",
         [] {
             return platform::ImplicitInstance<w_insert_tab0>();
         }},
        {"phone editor",
         [] {
             return platform::ImplicitInstance<w_insert_tab1>();
         }},
        {"generator",
         [] {
             return platform::ImplicitInstance<w_PasswordGenerator>();
         }},
        {"help",
         [] {
             return platform::ImplicitInstance<w_Help>();
         }},
        {"tips",
         [] {
             return platform::ImplicitInstance<InfoWindow>();
         }},
        {"about",
         [] {
             return platform::ImplicitInstance<wAbout>();
         }},
        {"master",
         [] {
             return platform::ImplicitInstance<w_MasterPassword>();
         }},
        {"main",
         [w] {
             return w;
         }},
    };
    platform::Window *inFront = windows.value(front)();
    inFront->Show();
    pressCtrl(inFront, Qt::Key(key));

    // Ctrl+P must open the password generator and Ctrl+M the master-password window. Ctrl+L must
    // lock: the main window closes, the login form opens and help closes.
    switch (key) {
    case Qt::Key_P:
        QTRY_VERIFY(platform::OpenInstance<w_PasswordGenerator>());
        break;
    case Qt::Key_M:
        QTRY_VERIFY(platform::OpenInstance<w_MasterPassword>());
        break;
    default:
        QTRY_VERIFY(!w || w->IsClosed());
        QVERIFY(platform::OpenInstance<LoginForm>());
        QCOMPARE(platform::OpenInstance<w_Help>(), nullptr);
        // An entry window in front is kept for after the login, out of sight.
        if (w_insert_tab1 *phone = platform::OpenInstance<w_insert_tab1>())
            QVERIFY(front == QLatin1String("phone editor") && !phone->isVisible());
    }
}

TESSARY_TEST_MAIN(CommandsTest)
#include "tst_commands.moc"
