// Deleting the selected entry or every entry of the visible sheet.
#include "mainwindow/Orvalis.h"

#include "app/Module1.h"
#include "editors/EditWindows.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Listbox.h"
#include "store/Sheets.h"

#include <QRegularExpression>

#include <optional>

namespace {

const QString NotOpened = QStringLiteral("The database couldn't be opened - nothing was deleted");

bool connectDatabase() {
    return Module1::Db && Module1::Db->Connect();
}

// The key as the database stores it, or nothing when the cell holds no whole number.
std::optional<qint64> keyOf(const QString &cell) {
    // Only an optional sign followed by digits passes, so "12a", "1.5" or an empty cell give no
    // key. A match that overflows 64 bits still fails through ok, and "  +042 " trims to "+042"
    // and gives 42.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = cell.trimmed();
    if (!wholeNumber.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 key = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

} // namespace

void Orvalis::DeleteRecord() {
    const int tab = TabPanel1Value();
    // Only the two sheet tabs act; on any other tab nothing happens, not even a count update.
    if (tab != PasswordSheet.tab && tab != TelephoneSheet.tab)
        return;
    const Sheet &sheet = tab == PasswordSheet.tab ? PasswordSheet : TelephoneSheet;
    platform::Listbox *list = tab == PasswordSheet.tab ? Listbox1 : Listbox2;
    // With no row selected it returns before the database is touched.
    if (list->ListIndex() < 0)
        return;

    const std::optional<qint64> key = keyOf(list->Cell(list->ListIndex(), 0));
    if (!key) {
        platform::MsgBox(QStringLiteral("This entry has no valid key - nothing was deleted"));
    } else if (!connectDatabase()) {
        platform::MsgBox(NotOpened);
    } else {
        platform::SQLiteDatabase &db = *Module1::Db;
        if (auto remove = db.Prepare(QString::fromLatin1(sheet.deleteOne))) {
            remove->BindType(0, platform::PreparedStatement::Type::Text);
            // The key is bound as its plain decimal text, so a cell holding "+042" deletes the
            // entry stored as "42".
            remove->Bind(0, QString::number(*key));
            remove->SQLExecute();
        }
        // Commit runs only when no error is set, and Error is checked again after it so that a
        // failed commit is reported too. The list row goes only after success, so the list and the
        // database agree.
        if (!db.Error())
            db.Commit();
        if (db.Error()) {
            platform::MsgBox(db.ErrorMessage());
        } else {
            list->RemoveRow(list->ListIndex());
            EditWindows::CloseFor(sheet, *key);
        }
        // Closed on every path that connected.
        db.Close();
    }
    // The count is refreshed after success and failure alike.
    EntryCount(list);
}

void Orvalis::DeleteWholeSheet() {
    const int tab = TabPanel1Value();
    if (tab != PasswordSheet.tab && tab != TelephoneSheet.tab)
        return;
    const Sheet &sheet = tab == PasswordSheet.tab ? PasswordSheet : TelephoneSheet;
    platform::Listbox *list = tab == PasswordSheet.tab ? Listbox1 : Listbox2;

    const QString question = platform::MessageLines(
        {tab == PasswordSheet.tab ? QStringLiteral("Delete ALL My Passwords?")
                                  : QStringLiteral("Delete ALL Telephone Numbers?"),
         QStringLiteral("This will delete ALL the data!"), QString(), QStringLiteral("Are You Sure?")});
    // The question defaults to No; any answer other than yes leaves everything as it was.
    if (!platform::MsgBoxYesNo(question, platform::Answer::No))
        return;

    if (!connectDatabase()) {
        platform::MsgBox(NotOpened);
    } else {
        platform::SQLiteDatabase &db = *Module1::Db;
        db.SQLExecute(QString::fromLatin1(sheet.deleteAll));
        if (!db.Error())
            db.Commit();
        if (db.Error()) {
            platform::MsgBox(db.ErrorMessage());
        } else {
            // The list is emptied only after the commit succeeded.
            list->DeleteAllRows();
            EditWindows::CloseFor(sheet);
        }
        db.Close();
    }
    EntryCount(list);
}
