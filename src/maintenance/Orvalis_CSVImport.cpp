// Replacing a sheet with the entries of a CSV sheet file.
#include "mainwindow/Orvalis.h"

#include "app/Module1.h"
#include "editors/EditWindows.h"
#include "maintenance/CsvSheet.h"
#include "mainwindow/SheetList.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Listbox.h"
#include "platform/PrivateFile.h"
#include "platform/System.h"
#include "store/Sheets.h"

#include <QFileInfo>

namespace {

// Far beyond any sheet a person keeps; a larger file would only exhaust the memory.
constexpr qint64 LargestImport = qint64(256) << 20;

// Writes the list's rows in place of the sheet's entries, keys 0, 1, 2 … in list order, all in one
// transaction: on any failure the sheet keeps every entry it had.
void replaceSheet(const Sheet &sheet, const platform::Listbox *list) {
    // Without a database object or a connection, the sheet is left alone and the user is told. The
    // deletion and every insert below share one transaction, which is committed only when no step
    // has set an error.
    if (!Module1::Db || !Module1::Db->Connect()) {
        platform::MsgBox(QStringLiteral("The database couldn't be opened - nothing was imported"));
        return;
    }
    platform::SQLiteDatabase &db = *Module1::Db;
    // The old entries go first, inside the transaction, so the new keys 0, 1, 2 … cannot collide
    // with old ones, and a rollback brings the old entries back.
    db.SQLExecute(QString::fromLatin1(sheet.deleteAll));
    if (!db.Error()) {
        auto insert = db.Prepare(QString::fromLatin1(sheet.importInsert));
        for (int row = 0; insert && row < list->ListCount(); ++row) {
            // The key is the row's position, so a list of 3 rows gets keys 0, 1 and 2; parameters
            // 1 to 5 take list columns 1 to 5.
            insert->Bind(0, QString::number(row));
            for (int column = 1; column <= 5; ++column)
                insert->Bind(column, list->Cell(row, column));
            insert->SQLExecute();
            // The first failed insert stops the loop, so its error is the one shown.
            if (db.Error())
                break;
            platform::Yield();
        }
    }
    if (!db.Error())
        db.Commit();
    if (db.Error()) {
        // The message is read before Rollback, which could replace it.
        const QString message = db.ErrorMessage();
        db.Rollback();
        platform::MsgBox(message);
    } else {
        EditWindows::CloseFor(sheet); // the keys now name the imported entries
    }
}

void importSheet(Orvalis *window, const Sheet &sheet, platform::Listbox *list) {
    const std::optional<QString> path =
        platform::OpenFileDialog(QStringLiteral("Select a CSV text file"), platform::DesktopOrHomeFolder(),
                                 QStringLiteral("Text Documents (*.csv)"));
    if (!path)
        return;

    // ImportList empties the list and refills it from the file. It reports its own failures, and
    // after any of them the list is left empty.
    window->ImportList(QFileInfo(*path).fileName(), *path, list);
    // An empty list means nothing was read: the sheet stays as it is.
    if (list->ListCount() > 0)
        replaceSheet(sheet, list);
    // Closed whether or not replaceSheet connected.
    if (Module1::Db)
        Module1::Db->Close();

    // The list is then rebuilt from the database and sorted, so it shows what the sheet holds,
    // whether or not the import took effect, and never the file's raw rows.
    list->DeleteAllRows();
    SheetList::Fill(list, sheet);
    SheetList::ReSort(list);
    window->EntryCount(list);
}

} // namespace

void Orvalis::ImportList(const QString &fileName, const QString &nativePath, platform::Listbox *list) {
    // The column count is taken from the list before its rows are removed.
    const int columns = list->ColumnCount();
    // Emptied first, so every early return below leaves an empty list, which importSheet takes as
    // nothing imported.
    list->DeleteAllRows();
    if (!QFileInfo::exists(nativePath)) {
        platform::MsgBox(QStringLiteral("Error Reading input file: ") + fileName);
        return;
    }
    QByteArray bytes;
    QString error;
    switch (platform::PrivateFile::ReadRegular(nativePath, LargestImport, &bytes, &error)) {
    case platform::PrivateFile::ReadResult::Read:
        break;
    case platform::PrivateFile::ReadResult::TooLarge:
        platform::MsgBox(
            platform::MessageLines({QStringLiteral("The file is too large to import - nothing was imported"), QString(),
                                    QStringLiteral("Tessary imports files of up to 256 MB")}));
        return;
    case platform::PrivateFile::ReadResult::NotRegular:
    case platform::PrivateFile::ReadResult::Failed:
        platform::MsgBox(QStringLiteral("The file could not be read - nothing was imported"));
        return;
    }

    CsvSheet::Reader reader(bytes);
    // The file's bytes are reset to an empty array right after the reader is built; no later code
    // in this method reads them.
    bytes = QByteArray();
    if (!reader.Readable()) {
        platform::MsgBox(QStringLiteral("The file could not be read - nothing was imported"));
        return;
    }
    QStringList fields;
    while (reader.Next(fields)) {
        list->AddRow(QString());
        const int row = list->LastIndex();
        for (int column = 1; column < columns; ++column) {
            // List column c takes field c-1, and the row's first cell is added empty. With 6
            // columns, a record of 3 fields fills columns 1 to 3 and leaves 4 and 5 empty, and any
            // fields past the fifth are ignored.
            list->SetCell(row, column, column <= fields.size() ? fields[column - 1] : QString());
            platform::Yield();
        }
        platform::Yield();
    }
    if (list->ListCount() == 0)
        platform::MsgBox(QStringLiteral("The file holds no entries - nothing was imported"));
}

void Orvalis::CSVImport_Tab1() {
    importSheet(this, PasswordSheet, Listbox1);
}

void Orvalis::CSVImport_Tab2() {
    importSheet(this, TelephoneSheet, Listbox2);
}
