/*
 * Builds the program's menu bar once, as one shared instance whose constructor adds the File, Edit
 * and Commands menus in that order. Each menu title is appended to the bar itself. Every item and
 * separator under it is then appended to the title found by name through Child, so a title must be
 * on the bar before anything is added to it. Items carry a name, text with an ampersand mnemonic,
 * an optional shortcut and a kind. Separators are items whose text is a single dash. Every entry
 * is made visible and auto-enabled.
 */
#include "MainMenuBar.h"

using platform::MenuItem;

MainMenuBar *MainMenuBar::Instance() {
    // The function-local static is set up on the first call only, and C++11 makes that start-up
    // free of races between threads; the bar is made with new and never deleted here, so it lasts
    // until the program ends.
    static MainMenuBar *instance = new MainMenuBar();
    return instance;
}

MainMenuBar::MainMenuBar() {
    // The order of these three calls is the order of the menus on the bar.
    Untitled0();
    Untitled1();
    Untitled2();
}

void MainMenuBar::Untitled0() {
    appendTitle(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    // Quit takes the Quit kind, while the other File and Edit items keep the default Plain kind.
    appendItem(QStringLiteral("FileMenu"), QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Cmd+Q"),
               MenuItem::Kind::Quit);
}

void MainMenuBar::Untitled1() {
    const QString menu = QStringLiteral("EditMenu");
    appendTitle(menu, QStringLiteral("&Edit"));
    appendItem(menu, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Cmd+Z"));
    appendSeparator(menu, QStringLiteral("EditSeparator1"));
    appendItem(menu, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Cmd+X"));
    appendItem(menu, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Cmd+C"));
    appendItem(menu, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Cmd+V"));
    appendItem(menu, QStringLiteral("EditClear"), QStringLiteral("&Delete"));
    appendSeparator(menu, QStringLiteral("EditSeparator2"));
    appendItem(menu, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Cmd+A"));
}

void MainMenuBar::Untitled2() {
    const QString menu = QStringLiteral("Commands");
    appendTitle(menu, QStringLiteral("Commands"));
    // These names are the keys the window's by-name menu lookups use, so renaming an item means
    // renaming it wherever it is looked up.
    appendItem(menu, QStringLiteral("CommandsLockScreen"), QStringLiteral("Lock Screen"), QStringLiteral("Cmd+L"));
    appendItem(menu, QStringLiteral("CommandsPasswordGenerator"), QStringLiteral("Password Generator"),
               QStringLiteral("Cmd+P"));
    appendSeparator(menu, QStringLiteral("UntitledSeparator"));
    appendItem(menu, QStringLiteral("CommandsBackupDatabase"), QStringLiteral("Backup Database"));
    appendItem(menu, QStringLiteral("CommandsRestoreDatabase"), QStringLiteral("Restore Database"));
    appendItem(menu, QStringLiteral("CommandsExportCSV"), QStringLiteral("Export CSV"));
    appendItem(menu, QStringLiteral("CommandsImportCSV"), QStringLiteral("Import CSV"));
    // Each separator has its own name although all show the same dash, so every name in the menu
    // is distinct.
    appendSeparator(menu, QStringLiteral("UntitledItem71"));
    appendItem(menu, QStringLiteral("CommandsChangeMasterPassword"), QStringLiteral("Change Master Password"),
               QStringLiteral("Cmd+M"));
    appendSeparator(menu, QStringLiteral("UntitledItem21"));
    appendItem(menu, QStringLiteral("CommandsDeleteSheet"), QStringLiteral("Delete Data - Whole Sheet"));
    appendSeparator(menu, QStringLiteral("UntitledItem91"));
    appendItem(menu, QStringLiteral("CommandsShowTips"), QStringLiteral("Show Tips"));
    appendItem(menu, QStringLiteral("CommandsHelp"), QStringLiteral("Help"));
    // The empty QString fills the shortcut slot only so that the Application kind can be passed
    // after it; About and Check For Update have no shortcut.
    appendItem(menu, QStringLiteral("CommandsAbout"), QStringLiteral("About Tessary"), QString(),
               MenuItem::Kind::Application);
    appendItem(menu, QStringLiteral("CommandsCheckForNewVersion"), QStringLiteral("Check For Update"), QString(),
               MenuItem::Kind::Application);
}

// A title goes on the bar itself rather than under another item, and its name is the key that
// Child later finds it by.
void MainMenuBar::appendTitle(const QString &name, const QString &text) {
    auto *title = new MenuItem();
    title->SetName(name);
    title->SetAutoEnable(true);
    title->SetText(text);
    title->SetVisible(true);
    // Titles carry no shortcut, so it is set empty.
    title->SetKeyboardShortcut(QString());
    Append(title);
}

void MainMenuBar::appendItem(const QString &menu, const QString &name, const QString &text, const QString &shortcut,
                             MenuItem::Kind kind) {
    auto *item = new MenuItem(kind);
    item->SetName(name);
    item->SetAutoEnable(true);
    item->SetText(text);
    item->SetVisible(true);
    item->SetKeyboardShortcut(shortcut);
    // The title named menu must already be on the bar; Untitled0 to Untitled2 each call
    // appendTitle before adding items.
    Child(menu)->Append(item);
}

void MainMenuBar::appendSeparator(const QString &menu, const QString &name) {
    auto *item = new MenuItem();
    item->SetName(name);
    item->SetAutoEnable(true);
    // The dash is what separates this entry from an ordinary item; unlike appendItem, no shortcut
    // is set.
    item->SetText(QStringLiteral("-"));
    item->SetVisible(true);
    Child(menu)->Append(item);
}
