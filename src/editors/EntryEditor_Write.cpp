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
#include <QStringList>

namespace {

platform::Listbox *listOf(Orvalis *main, const Sheet &sheet) {
    return sheet.tab == PasswordSheet.tab ? main->Listbox1 : main->Listbox2;
}

} // namespace

// One prepared write of the five trimmed field texts (followed by the key when one is given),
// committed. When nothing could be saved the user is told why and the window keeps what was typed.
bool EntryEditor::writeFields(const QString &sql, std::optional<qint64> key, qint64 *newRowId) {
    const std::shared_ptr<platform::SQLiteDatabase> db = Module1::Db;
    if (!db || !db->Connect()) {
        platform::MsgBox(QStringLiteral("The database couldn't be opened - nothing was saved"));
        return false;
    }

    auto statement = db->Prepare(sql);
    if (statement) {
        const int count = key ? 6 : 5;
        for (int index = 0; index < count; ++index)
            statement->BindType(index, platform::PreparedStatement::Type::Text);
        for (int index = 0; index < 5; ++index)
            statement->Bind(index, textField(index)->text().trimmed());
        if (key)
            statement->Bind(5, QString::number(*key));
        statement->SQLExecute();
        if (!db->Error())
            db->Commit();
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
    // The list shows the texts as typed until it is next filled from the table.
    const QStringList typed = {TextField1->text(), TextField2->text(), TextField3->text(), TextField4->text(),
                               TextField5->text()};
    qint64 key = 0;
    if (!writeFields(QString::fromLatin1(sheet.insert), std::nullopt, &key))
        return;

    // A locked program has no main window; its lists are filled afresh at the next login.
    if (Orvalis *main = platform::OpenInstance<Orvalis>()) {
        platform::Listbox *list = listOf(main, sheet);
        list->AddRow(QString::number(key));
        const int row = list->LastIndex();
        for (int column = 1; column <= 5; ++column)
            list->SetCell(row, column, typed[column - 1]);
        SheetList::ReSort(list);
        main->EntryCount(list);
    }
    for (int index = 0; index < 5; ++index)
        textField(index)->clear();
    Close();
}

void EntryEditor::updateEntry(const Sheet &sheet, qint64 key) {
    if (!writeFields(QString::fromLatin1(sheet.updateHead) + u'?', key, nullptr))
        return;

    Orvalis *main = platform::OpenInstance<Orvalis>();
    if (main) {
        platform::Listbox *list = listOf(main, sheet);
        list->DeleteAllRows();
        SheetList::Fill(list, sheet);
        SheetList::ReSort(list);
    }
    Close();
    if (main) {
        main->MainToolbar1->DeleteButton->SetEnabled(false);
        main->MainToolbar1->EditButton->SetEnabled(false);
    }
}
