// Writing an entry editor's fields: a new entry (Save Data) or the entry an edit window shows
// (Update Data), then bringing the main window's list up to date.
#include "EntryEditor.h"

#include "app/Module1.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "mainwindow/SheetList.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Listbox.h"
#include "store/Sheets.h"

#include <QLineEdit>

namespace {

platform::Listbox *listOf(Orvalis *main, const Sheet &sheet) {
    return sheet.tab == PasswordSheet.tab ? main->Listbox1 : main->Listbox2;
}

// The Password field of the password sheet.
constexpr int PasswordField = 3;

} // namespace

QStringList EntryEditor::storedTexts(const Sheet &sheet) const {
    QStringList texts;
    for (int index = 0; index < 5; ++index) {
        const QString text = textField(index)->text();
        texts << (sheet.tab == PasswordSheet.tab && index == PasswordField ? text : text.trimmed());
    }
    return texts;
}

// One prepared write of the values (followed by the key when one is given), committed. When nothing
// could be saved the user is told why and the window keeps what was typed.
bool EntryEditor::writeFields(const QString &sql, const QStringList &values, std::optional<qint64> key,
                              qint64 *newRowId) {
    const std::shared_ptr<platform::SQLiteDatabase> db = Module1::Db;
    if (!db || !db->Connect()) {
        platform::MsgBox(QStringLiteral("The database couldn't be opened - nothing was saved"));
        return false;
    }

    auto statement = db->Prepare(sql);
    bool entryGone = false;
    if (statement) {
        const int count = key ? 6 : 5;
        for (int index = 0; index < count; ++index)
            statement->BindType(index, platform::PreparedStatement::Type::Text);
        for (int index = 0; index < 5; ++index)
            statement->Bind(index, values[index]);
        if (key)
            statement->Bind(5, QString::number(*key));
        statement->SQLExecute();
        // An update that found no entry under its key writes nothing: the entry was deleted meanwhile.
        entryGone = key && !db->Error() && db->ChangedRows() != 1;
        if (!db->Error() && !entryGone)
            db->Commit();
    }
    if (entryGone) {
        statement.reset();
        db->Close();
        platform::MsgBox(QStringLiteral("This entry no longer exists - nothing was updated"));
        return false;
    }
    if (!statement || db->Error()) {
        const QString message = db->ErrorMessage();
        statement.reset();
        db->Close();
        platform::MsgBox(message);
        return false;
    }
    if (newRowId)
        *newRowId = db->LastRowID();
    statement.reset();
    db->Close();
    return true;
}

void EntryEditor::saveNewEntry(const Sheet &sheet) {
    const QStringList stored = storedTexts(sheet);
    qint64 key = 0;
    if (!writeFields(QString::fromLatin1(sheet.insert), stored, std::nullopt, &key))
        return;

    // A locked program has no main window; its lists are filled afresh at the next login.
    if (Orvalis *main = platform::OpenInstance<Orvalis>()) {
        platform::Listbox *list = listOf(main, sheet);
        list->AddRow(QString::number(key));
        const int row = list->LastIndex();
        // The row shows what the table holds, so an edit or export from it writes the same texts.
        for (int column = 1; column <= 5; ++column)
            list->SetCell(row, column, stored[column - 1]);
        SheetList::ReSort(list);
        main->EntryCount(list);
    }
    for (int index = 0; index < 5; ++index)
        textField(index)->clear();
    Close();
}

void EntryEditor::updateEntry(const Sheet &sheet, qint64 key) {
    if (!writeFields(QString::fromLatin1(sheet.updateHead) + u'?', storedTexts(sheet), key, nullptr))
        return;

    Orvalis *main = platform::OpenInstance<Orvalis>();
    if (main) {
        platform::Listbox *list = listOf(main, sheet);
        // All but the one entry come back with the texts they had.
        list->DeleteAllRowsToRefill();
        SheetList::Fill(list, sheet);
        SheetList::ReSort(list);
    }
    Close();
    if (main) {
        main->MainToolbar1->DeleteButton->SetEnabled(false);
        main->MainToolbar1->EditButton->SetEnabled(false);
    }
}
