// The main window's commands: its toolbar, its Commands menu, and opening an entry for editing.
#include "Orvalis.h"

#include "access/LoginForm.h"
#include "access/w_MasterPassword.h"
#include "editors/EditWindows.h"
#include "editors/w_edit_tab0.h"
#include "editors/w_edit_tab1.h"
#include "editors/w_insert_tab0.h"
#include "editors/w_insert_tab1.h"
#include "generator/w_PasswordGenerator.h"
#include "help/InfoWindow.h"
#include "help/wAbout.h"
#include "help/w_Help.h"
#include "maintenance/Restore.h"
#include "mainwindow/MainMenuBar.h"
#include "mainwindow/MainToolbar.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/Numbers.h"
#include "platform/System.h"
#include "store/Sheets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Shows the sheet's edit window and fills it from the list's selected row.
template <class EditWindow> void openSelected(platform::Listbox *list) {
    // ListIndex is the selected row. A negative value means no row is selected, and the function
    // returns before any window is shown.
    const int row = list->ListIndex();
    if (row < 0)
        return; // a double-click below the last row names no entry
    // The window is shown first and only then filled. ShowEntry gets the texts of columns 1 to 5
    // in order, and the leading integer of the trimmed column 0 key as its second argument.
    EditWindow *window = platform::ImplicitInstance<EditWindow>();
    window->Show();
    window->ShowEntry(
        {list->Cell(row, 1), list->Cell(row, 2), list->Cell(row, 3), list->Cell(row, 4), list->Cell(row, 5)},
        platform::LeadingInteger(list->Cell(row, 0).trimmed()));
}

// Shows the window that platform::ImplicitInstance returns for W, with nothing filled in from the
// main window.
template <class W> void showWindow() {
    platform::ImplicitInstance<W>()->Show();
}

} // namespace

// Any tab other than the password sheet's goes to the telephone editor and Listbox2, so callers
// first check that a sheet is shown, as the toolbar's EditButton branch does.
void Orvalis::openForEditing(const Sheet &sheet) {
    if (sheet.tab == PasswordSheet.tab)
        openSelected<w_edit_tab0>(Listbox1);
    else
        openSelected<w_edit_tab1>(Listbox2);
}

// ---- Toolbar ---------------------------------------------------------------------------------

void Orvalis::MainToolbar1_Action(platform::ToolItem *item) {
    // Buttons are told apart by their full Name; a name that matches no branch does nothing.
    const QString name = item->Name;
    const int tab = TabPanel1Value();
    // sheetShown is false on any other tab, and sheet then falls back to PasswordSheet; every
    // branch that uses sheet checks sheetShown first.
    const bool sheetShown = tab == PasswordSheet.tab || tab == TelephoneSheet.tab;
    const Sheet &sheet = tab == TelephoneSheet.tab ? TelephoneSheet : PasswordSheet;

    if (name == u"QuitButton") {
        quit();
    } else if (name == u"LockScreenButton") {
        lockScreen();
    } else if (name == u"GoButton") {
        // Go acts only on the password sheet's tab; on any other tab the click does nothing.
        if (tab == PasswordSheet.tab)
            openWebSite();
    } else if (name == u"InsertButton") {
        // The insert window is picked by tab, and a tab that is neither sheet opens none.
        if (tab == PasswordSheet.tab)
            showWindow<w_insert_tab0>();
        else if (tab == TelephoneSheet.tab)
            showWindow<w_insert_tab1>();
    } else if (name == u"EditButton") {
        if (sheetShown)
            openForEditing(sheet);
    } else if (name == u"DeleteButton") {
        if (!sheetShown)
            return;
        // The list is picked from the tab as in openForEditing: Listbox1 for passwords, Listbox2
        // for the other sheet.
        platform::Listbox *list = tab == PasswordSheet.tab ? Listbox1 : Listbox2;
        if (list->ListIndex() < 0)
            return;
        // The question names the entry by its column 1 text, which is INFORMATION or NAME in
        // SheetList's layouts, set off by a blank line above it.
        const QString question =
            platform::MessageLines({QStringLiteral("Delete this Record"), QString(), list->Cell(list->ListIndex(), 1),
                                    QStringLiteral("Are You Sure?")});
        // Only a yes answer deletes. The call passes Answer::No, as askImport does.
        if (platform::MsgBoxYesNo(question, platform::Answer::No))
            DeleteRecord();
    } else if (name == u"ExportCSVButton") {
        // The question comes before the export; the conditional expression only picks which of the
        // two exports runs.
        if (sheetShown && askExport(sheet))
            tab == PasswordSheet.tab ? CSVExport_Tab1() : CSVExport_Tab2();
    } else if (name == u"ImportCSVButton") {
        if (sheetShown && askImport(sheet))
            tab == PasswordSheet.tab ? CSVImport_Tab1() : CSVImport_Tab2();
    } else if (name == u"BackupDatabaseButton") {
        // Backup and Restore run on any tab and ask nothing here.
        BackupDatabase();
    } else if (name == u"RestoreDatabaseButton") {
        RestoreDatabase();
    } else if (name == u"PasswordGeneratorButton") {
        showWindow<w_PasswordGenerator>();
    } else if (name == u"HelpButton") {
        showWindow<w_Help>();
    }
}

// Builds a four-line question whose second line names the sheet, and returns MsgBoxYesNo's answer
// unchanged. Unlike askImport, it passes no Answer argument.
bool Orvalis::askExport(const Sheet &sheet) {
    return platform::MsgBoxYesNo(
        platform::MessageLines({QStringLiteral("This will create a CSV file"),
                                sheet.tab == PasswordSheet.tab ? QStringLiteral("LIST OF ALL PASSWORDS")
                                                               : QStringLiteral("LIST OF TELEPHONE NUMBERS"),
                                QString(), QStringLiteral("Is that what you want to do?")}));
}

// Five lines, with a blank one before the advice to make a backup; passes Answer::No and returns
// the answer unchanged.
bool Orvalis::askImport(const Sheet &sheet) {
    return platform::MsgBoxYesNo(
        platform::MessageLines({QStringLiteral("This will import a CSV file"),
                                sheet.tab == PasswordSheet.tab ? QStringLiteral("into 'My Passwords' section")
                                                               : QStringLiteral("into 'My Telephone Numbers' section"),
                                QStringLiteral("Is that what you want to do?"), QString(),
                                QStringLiteral("If you are unsure select 'NO' and create a backup first")}),
        platform::Answer::No);
}

void Orvalis::quit() {
    // The clipboard is emptied before Quit(0) asks the program to end with status 0.
    platform::EmptyClipboard();
    // This window closes after every other one; its close stores the text size, the window's size and
    // what the others chose, once.
    platform::Quit(0);
}

void Orvalis::lockScreen() {
    // Nothing that shows entries or secrets may stay readable or usable behind the login window. An
    // entry being typed is kept, out of sight, for after the login; every other window closes.
    EditWindows::HideAll();
    // The list is a copy taken before the loop, so windows closing inside it do not change what is
    // iterated. Widgets that are not a platform::Window, this window itself and windows already
    // closed or hidden are skipped.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        auto *window = qobject_cast<platform::Window *>(widget);
        if (window && window != this && !window->IsClosed() && !window->isHidden())
            window->Close();
    }
    // The main window is closed through ImplicitInstance after the others, and only then is the
    // login window shown with Ends::Lock.
    platform::ImplicitInstance<Orvalis>()->Close();
    platform::ImplicitInstance<LoginForm>(LoginForm::Ends::Lock)->Show();
}

// ---- Commands menu ---------------------------------------------------------------------------

void Orvalis::AddMenuHandlers() {
    // Each Commands item is bound to its handler through a lambda capturing this. Each getter
    // looks the item up by name at the moment of the call, through menuItem.
    CommandsCheckForNewVersion()->Bind(this, [this] { return _CommandsCheckForNewVersion_Action(); });
    CommandsBackupDatabase()->Bind(this, [this] { return _CommandsBackupDatabase_Action(); });
    CommandsChangeMasterPassword()->Bind(this, [this] { return _CommandsChangeMasterPassword_Action(); });
    CommandsDeleteSheet()->Bind(this, [this] { return _CommandsDeleteSheet_Action(); });
    CommandsExportCSV()->Bind(this, [this] { return _CommandsExportCSV_Action(); });
    CommandsHelp()->Bind(this, [this] { return _CommandsHelp_Action(); });
    CommandsImportCSV()->Bind(this, [this] { return _CommandsImportCSV_Action(); });
    CommandsLockScreen()->Bind(this, [this] { return _CommandsLockScreen_Action(); });
    CommandsPasswordGenerator()->Bind(this, [this] { return _CommandsPasswordGenerator_Action(); });
    CommandsRestoreDatabase()->Bind(this, [this] { return _CommandsRestoreDatabase_Action(); });
    CommandsShowTips()->Bind(this, [this] { return _CommandsShowTips_Action(); });
    CommandsAbout()->Bind(this, [this] { return _CommandsAbout_Action(); });
}

// Like every handler in this group, it returns false after its command. The backup runs without a
// question here.
bool Orvalis::_CommandsBackupDatabase_Action() {
    BackupDatabase();
    return false;
}

bool Orvalis::_CommandsChangeMasterPassword_Action() {
    showWindow<w_MasterPassword>();
    return false;
}

// Runs DeleteWholeSheet at once, with no question asked here.
bool Orvalis::_CommandsDeleteSheet_Action() {
    DeleteWholeSheet();
    return false;
}

bool Orvalis::_CommandsExportCSV_Action() {
    // Same checks as the toolbar's ExportCSV branch: askExport runs only for the sheet whose tab
    // is shown, and any other tab does nothing.
    const int tab = TabPanel1Value();
    if (tab == PasswordSheet.tab && askExport(PasswordSheet))
        CSVExport_Tab1();
    else if (tab == TelephoneSheet.tab && askExport(TelephoneSheet))
        CSVExport_Tab2();
    return false;
}

bool Orvalis::_CommandsHelp_Action() {
    showWindow<w_Help>();
    return false;
}

bool Orvalis::_CommandsImportCSV_Action() {
    // Same checks as the toolbar's ImportCSV branch: askImport runs only for the shown sheet, and
    // any other tab does nothing.
    const int tab = TabPanel1Value();
    if (tab == PasswordSheet.tab && askImport(PasswordSheet))
        CSVImport_Tab1();
    else if (tab == TelephoneSheet.tab && askImport(TelephoneSheet))
        CSVImport_Tab2();
    return false;
}

bool Orvalis::_CommandsLockScreen_Action() {
    lockScreen();
    return false;
}

bool Orvalis::_CommandsPasswordGenerator_Action() {
    showWindow<w_PasswordGenerator>();
    return false;
}

bool Orvalis::_CommandsRestoreDatabase_Action() {
    RestoreDatabase();
    return false;
}

// Show Tips opens InfoWindow.
bool Orvalis::_CommandsShowTips_Action() {
    showWindow<InfoWindow>();
    return false;
}

bool Orvalis::_CommandsAbout_Action() {
    showWindow<wAbout>();
    return false;
}

// ---- Menu items ------------------------------------------------------------------------------

platform::MenuItem *Orvalis::menuItem(const char *name) const {
    // Menu items are found by name on the MainMenuBar instance at every call, with the name read
    // as Latin-1; nothing is kept between calls.
    return MainMenuBar::Instance()->FindItem(QString::fromLatin1(name));
}

// clang-format off
platform::MenuItem *Orvalis::FileMenu() const { return menuItem("FileMenu"); }
// Each getter passes menuItem the same text as its own name.
platform::MenuItem *Orvalis::FileQuit() const { return menuItem("FileQuit"); }
platform::MenuItem *Orvalis::EditMenu() const { return menuItem("EditMenu"); }
platform::MenuItem *Orvalis::EditUndo() const { return menuItem("EditUndo"); }
platform::MenuItem *Orvalis::EditSeparator1() const { return menuItem("EditSeparator1"); }
platform::MenuItem *Orvalis::EditCut() const { return menuItem("EditCut"); }
platform::MenuItem *Orvalis::EditCopy() const { return menuItem("EditCopy"); }
platform::MenuItem *Orvalis::EditPaste() const { return menuItem("EditPaste"); }
platform::MenuItem *Orvalis::EditClear() const { return menuItem("EditClear"); }
platform::MenuItem *Orvalis::EditSeparator2() const { return menuItem("EditSeparator2"); }
platform::MenuItem *Orvalis::EditSelectAll() const { return menuItem("EditSelectAll"); }
platform::MenuItem *Orvalis::Commands() const { return menuItem("Commands"); }
platform::MenuItem *Orvalis::CommandsLockScreen() const { return menuItem("CommandsLockScreen"); }
platform::MenuItem *Orvalis::CommandsPasswordGenerator() const { return menuItem("CommandsPasswordGenerator"); }
platform::MenuItem *Orvalis::UntitledSeparator() const { return menuItem("UntitledSeparator"); }
platform::MenuItem *Orvalis::CommandsBackupDatabase() const { return menuItem("CommandsBackupDatabase"); }
platform::MenuItem *Orvalis::CommandsRestoreDatabase() const { return menuItem("CommandsRestoreDatabase"); }
platform::MenuItem *Orvalis::CommandsExportCSV() const { return menuItem("CommandsExportCSV"); }
platform::MenuItem *Orvalis::CommandsImportCSV() const { return menuItem("CommandsImportCSV"); }
platform::MenuItem *Orvalis::UntitledItem71() const { return menuItem("UntitledItem71"); }
platform::MenuItem *Orvalis::CommandsChangeMasterPassword() const { return menuItem("CommandsChangeMasterPassword"); }
platform::MenuItem *Orvalis::UntitledItem21() const { return menuItem("UntitledItem21"); }
platform::MenuItem *Orvalis::CommandsDeleteSheet() const { return menuItem("CommandsDeleteSheet"); }
platform::MenuItem *Orvalis::UntitledItem91() const { return menuItem("UntitledItem91"); }
platform::MenuItem *Orvalis::CommandsShowTips() const { return menuItem("CommandsShowTips"); }
platform::MenuItem *Orvalis::CommandsHelp() const { return menuItem("CommandsHelp"); }
platform::MenuItem *Orvalis::CommandsAbout() const { return menuItem("CommandsAbout"); }
platform::MenuItem *Orvalis::CommandsCheckForNewVersion() const { return menuItem("CommandsCheckForNewVersion"); }
// clang-format on
