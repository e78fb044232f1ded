#pragma once

#include "platform/Window.h"

#include <QString>

class MainToolbar;
class QPushButton;
class QSlider;
class QTabWidget;
struct Sheet;

namespace platform {
class Graphics;
class Label;
class Listbox;
class MenuItem;
class ToolItem;
} // namespace platform

// The main window: both sheets as lists on a tab panel, the toolbar, the menu bar and the row of
// text-size buttons and entry count along the bottom. Its data-maintenance operations and the
// update check live beside it in maintenance/ and help/.
class Orvalis : public platform::Window {
    Q_OBJECT
public:
    Orvalis();

    // Controls, in creation order.
    QTabWidget *TabPanel1;
    platform::Listbox *Listbox1;
    platform::Listbox *Listbox2;
    MainToolbar *MainToolbar1;
    QPushButton *Bsize8;
    QPushButton *Bsize7;
    QPushButton *Bsize6;
    QPushButton *Bsize5;
    QPushButton *Bsize4;
    QPushButton *Bsize3;
    QPushButton *Bsize2;
    QPushButton *Bsize1;
    platform::Label *Label1;
    platform::Label *Label2;
    platform::Label *TNOE;
    QSlider *OpacitySlider;
    platform::Label *Label3;

    // The visible sheet: 0 "My Passwords", 1 "My Telephone Numbers".
    int TabPanel1Value() const;

    // Sheet lists.
    void TabPanel1_Change();
    void Listbox1_Open();
    void Listbox1_Change();
    bool Listbox1_CellBackgroundPaint(platform::Graphics &g, qint64 row, qint64 column);
    void Listbox1_DoubleClick();
    bool Listbox1_MouseDown(qint64 x, qint64 y);
    void Listbox2_Open();
    void Listbox2_Change();
    bool Listbox2_CellBackgroundPaint(platform::Graphics &g, qint64 row, qint64 column);
    void Listbox2_DoubleClick();

    // Toolbar and bottom row.
    void MainToolbar1_Action(platform::ToolItem *item);
    void Bsize8_Action();
    void Bsize7_Action();
    void Bsize6_Action();
    void Bsize5_Action();
    void Bsize4_Action();
    void Bsize3_Action();
    void Bsize2_Action();
    void Bsize1_Action();
    void OpacitySlider_ValueChanged();

    // Menu commands.
    void AddMenuHandlers();
    bool _CommandsCheckForNewVersion_Action();
    bool _CommandsBackupDatabase_Action();
    bool _CommandsChangeMasterPassword_Action();
    bool _CommandsDeleteSheet_Action();
    bool _CommandsExportCSV_Action();
    bool _CommandsHelp_Action();
    bool _CommandsImportCSV_Action();
    bool _CommandsLockScreen_Action();
    bool _CommandsPasswordGenerator_Action();
    bool _CommandsRestoreDatabase_Action();
    bool _CommandsShowTips_Action();
    bool _CommandsAbout_Action();

    // Data maintenance (maintenance/).
    void BackupDatabase();
    void CSVExport_Tab1();
    void CSVExport_Tab2();
    void CSVImport_Tab1();
    void CSVImport_Tab2();
    void DeleteRecord();
    void DeleteWholeSheet();
    void ImportList(const QString &fileName, const QString &nativePath, platform::Listbox *list);

    // The entry count after the list has changed: TNOE shows the row count of the visible sheet's list.
    void EntryCount(platform::Listbox *list);

    // Menu items of the window's menu bar, by name.
    platform::MenuItem *FileMenu() const;
    platform::MenuItem *FileQuit() const;
    platform::MenuItem *EditMenu() const;
    platform::MenuItem *EditUndo() const;
    platform::MenuItem *EditSeparator1() const;
    platform::MenuItem *EditCut() const;
    platform::MenuItem *EditCopy() const;
    platform::MenuItem *EditPaste() const;
    platform::MenuItem *EditClear() const;
    platform::MenuItem *EditSeparator2() const;
    platform::MenuItem *EditSelectAll() const;
    platform::MenuItem *Commands() const;
    platform::MenuItem *CommandsLockScreen() const;
    platform::MenuItem *CommandsPasswordGenerator() const;
    platform::MenuItem *UntitledSeparator() const;
    platform::MenuItem *CommandsBackupDatabase() const;
    platform::MenuItem *CommandsRestoreDatabase() const;
    platform::MenuItem *CommandsExportCSV() const;
    platform::MenuItem *CommandsImportCSV() const;
    platform::MenuItem *UntitledItem71() const;
    platform::MenuItem *CommandsChangeMasterPassword() const;
    platform::MenuItem *UntitledItem21() const;
    platform::MenuItem *CommandsDeleteSheet() const;
    platform::MenuItem *UntitledItem91() const;
    platform::MenuItem *CommandsShowTips() const;
    platform::MenuItem *CommandsHelp() const;
    platform::MenuItem *CommandsAbout() const;
    platform::MenuItem *CommandsCheckForNewVersion() const;

protected:
    void OpenControls() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void openForEditing(const Sheet &sheet);
    void openWebSite();
    void selectionRule(platform::Listbox *list, bool withGo);
    void setTextSize(int points);
    void lockScreen();
    void quit();
    bool askExport(const Sheet &sheet);
    bool askImport(const Sheet &sheet);
    // The folders of the program's own data, which no export may write into.
    static QStringList ownDataFolders();
    platform::MenuItem *menuItem(const char *name) const;

    // Timers go on while the update check waits for the site; none of them may start a second check.
    bool m_checkingForUpdate = false;
};
