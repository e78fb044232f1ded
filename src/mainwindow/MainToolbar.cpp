/*
 * Builds the main window's toolbar. The constructor appends each item in turn through add, and the
 * order of the calls is the order the items appear. add fills in an item's name, style, caption
 * and help tag and enables it. It attaches the icon to push buttons only, then appends the item
 * and returns it. The constructor keeps each returned pointer in a public field, and the window
 * uses those fields to reach single buttons, for example to enable Edit and Delete only while one
 * row is selected.
 */
#include "MainToolbar.h"

#include "Resources/Resources.h"

using platform::ToolItem;

MainToolbar::MainToolbar() {
    const auto button = ToolItem::Style::PushButton;
    // The space and separator items take this caption and no icon.
    const QString untitled = QStringLiteral("Untitled");
    QuitButton = add(QStringLiteral("QuitButton"), button, QStringLiteral("Quit"), QStringLiteral("Quit"),
                     Resources::thequitbutton());
    LockScreenButton = add(QStringLiteral("LockScreenButton"), button, QStringLiteral("Lock Screen"),
                           QStringLiteral("Go to opening Lock Screen"), Resources::lock_go());
    GoButton = add(QStringLiteral("GoButton"), button, QStringLiteral("Go To Website"),
                   QStringLiteral("Go to the website"), Resources::world());
    // A space between the Go and New buttons; its null icon is never used, since add attaches
    // icons to push buttons only.
    ToolItem2 = add(QStringLiteral("ToolItem2"), ToolItem::Style::Space, untitled, QString(), nullptr);
    InsertButton = add(QStringLiteral("InsertButton"), button, QStringLiteral("New"), QStringLiteral("Add a new entry"),
                       Resources::page_add());
    EditButton = add(QStringLiteral("EditButton"), button, QStringLiteral("Edit"), QStringLiteral("Edit an entry"),
                     Resources::page_edit());
    DeleteButton = add(QStringLiteral("DeleteButton"), button, QStringLiteral("Delete"),
                       QStringLiteral("Delete selected entry"), Resources::page_delete());
    // A separator between Delete and Backup.
    ToolItem3 = add(QStringLiteral("ToolItem3"), ToolItem::Style::Separator, untitled, QString(), nullptr);
    BackupDatabaseButton = add(QStringLiteral("BackupDatabaseButton"), button, QStringLiteral("Backup"),
                               QStringLiteral("Make a backup copy"), Resources::database_save());
    RestoreDatabaseButton = add(QStringLiteral("RestoreDatabaseButton"), button, QStringLiteral("Restore"),
                                QStringLiteral("Restore from a backup copy"), Resources::database_refresh());
    ExportCSVButton = add(QStringLiteral("ExportCSVButton"), button, QStringLiteral("Export CSV"),
                          QStringLiteral("Create a Comma Separated File"), Resources::export_excel());
    ImportCSVButton = add(QStringLiteral("ImportCSVButton"), button, QStringLiteral("Import CSV"),
                          QStringLiteral("Import a Comma Separated File"), Resources::table_import());
    PasswordGeneratorButton =
        add(QStringLiteral("PasswordGeneratorButton"), button, QStringLiteral("Password Generator"),
            QStringLiteral("Password Generator Application"), Resources::change_password());
    HelpButton =
        add(QStringLiteral("HelpButton"), button, QStringLiteral("Help"), QStringLiteral("Help"), Resources::help());
}

ToolItem *MainToolbar::add(const QString &name, ToolItem::Style style, const QString &caption, const QString &helpTag,
                           platform::Picture icon) {
    auto *item = new ToolItem(this);
    item->Name = name;
    item->ItemStyle = style;
    // Every item starts enabled; the window's Event_Open then disables Edit, Delete and Go until
    // exactly one row is selected.
    item->SetEnabled(true);
    item->Caption = caption;
    item->HelpTag = helpTag;
    // A space or separator gets no icon even when one is passed; the icon parameter is taken by
    // value, so it is moved into the item.
    if (style == ToolItem::Style::PushButton)
        item->Icon = std::move(icon);
    Append(item);
    // The item is returned so the constructor can store it in its field.
    return item;
}
