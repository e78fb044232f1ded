/*
 * Declares the toolbar whose public item pointers let the main window enable, disable and tell
 * apart items; the constructor sets each pointer once.
 */
#pragma once

#include "platform/Toolbar.h"

// The main window's toolbar: fourteen items, built and appended in order by the constructor.
class MainToolbar : public platform::Toolbar {
    Q_OBJECT
public:
    MainToolbar();

    platform::ToolItem *QuitButton;
    platform::ToolItem *LockScreenButton;
    platform::ToolItem *GoButton;
    // The space between Go and New.
    platform::ToolItem *ToolItem2;
    platform::ToolItem *InsertButton;
    platform::ToolItem *EditButton;
    platform::ToolItem *DeleteButton;
    // The separator between Delete and Backup.
    platform::ToolItem *ToolItem3;
    platform::ToolItem *BackupDatabaseButton;
    platform::ToolItem *RestoreDatabaseButton;
    platform::ToolItem *ExportCSVButton;
    platform::ToolItem *ImportCSVButton;
    platform::ToolItem *PasswordGeneratorButton;
    platform::ToolItem *HelpButton;

private:
    platform::ToolItem *add(const QString &name, platform::ToolItem::Style style, const QString &caption,
                            const QString &helpTag, platform::Picture icon);
};
