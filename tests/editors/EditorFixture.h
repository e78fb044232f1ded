/*
 * Helpers shared by the editor tests. An int holding an EditorKind value picks the sheet
 * (passwords or telephones), the list and the editor class, and isEdit separates the edit windows
 * from the insert windows. openMainWindow sets the main-window preferences before it fetches the
 * implicit Orvalis instance. addEntry and table read and write the sheet's database table
 * directly. openThroughToolbar drives the main window as a user would and then returns whichever
 * editor instance is open. rowOfKey, rowTexts and listRows read the list back as text, in the same
 * six-column shape that table returns.
 */
#pragma once

#include "app/Module1.h"
#include "editors/w_edit_tab0.h"
#include "editors/w_edit_tab1.h"
#include "editors/w_insert_tab0.h"
#include "editors/w_insert_tab1.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Listbox.h"
#include "store/Sheets.h"
#include "support/Harness.h"

#include <QLineEdit>
#include <QStringList>
#include <QTabWidget>

// The four editors, as a test table names them.
enum EditorKind { InsertPasswords, EditPasswords, InsertTelephones, EditTelephones };

namespace fixture {

// True for the two edit kinds; every other value, including one outside the enum, counts as an
// insert window.
inline bool isEdit(int kind) {
    return kind == EditPasswords || kind == EditTelephones;
}

// An insert window and an edit window of the same sheet share one Sheet; anything other than the
// two password kinds falls to the telephone sheet.
inline const Sheet &sheetOf(int kind) {
    return kind == InsertPasswords || kind == EditPasswords ? PasswordSheet : TelephoneSheet;
}

// The preferences are set before the instance is fetched, so anything this construction reads sees
// a fixed size of 1101 x 634 and a list size of "13", whatever an earlier test stored.
inline Orvalis *openMainWindow() {
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    return platform::ImplicitInstance<Orvalis>();
}

// The choice is made by tab index: the password tab maps to Listbox1 and every other tab to
// Listbox2.
inline platform::Listbox *listOf(Orvalis *main, const Sheet &sheet) {
    return sheet.tab == PasswordSheet.tab ? main->Listbox1 : main->Listbox2;
}

// Stores an entry with a chosen key through a second connection.
inline void addEntry(const testing::Harness &h, const Sheet &sheet, qint64 key, const QStringList &texts) {
    // Each text is wrapped in single quotes with any embedded quote doubled, so O'Hara becomes
    // 'O''Hara' in the statement.
    QStringList quoted;
    for (const QString &text : texts)
        quoted << QStringLiteral("'") + QString(text).replace(u'\'', QStringLiteral("''")) + QStringLiteral("'");
    const QString insert = QString::fromLatin1(sheet.importInsert);
    // Keeps the sheet's import statement up to VALUES and swaps in the chosen key followed by the
    // quoted texts. For example, key 5 with the texts Bank and pw gives VALUES(5, 'Bank', 'pw').
    const QString head = insert.left(insert.indexOf(QLatin1String("VALUES")));
    h.exec(head + QStringLiteral("VALUES(%1, %2)").arg(key).arg(quoted.join(QStringLiteral(", "))));
}

// Every entry of the sheet's table, key first, in key order.
inline QList<QStringList> table(const testing::Harness &h, const Sheet &sheet) {
    // Appends ORDER BY on the sheet's key column, so the rows come back sorted by key; callers
    // that use last() to get the newest key rely on this.
    const QString select = QString::fromLatin1(sheet.select);
    return h.query(select + QStringLiteral(" ORDER BY ") + QString::fromLatin1(sheet.key));
}

// Linear search comparing the text of column 0 with the decimal key. It returns -1 when no row
// holds the key, and that value then goes to SetListIndex unchanged.
inline int rowOfKey(platform::Listbox *list, qint64 key) {
    for (int row = 0; row < list->ListCount(); ++row)
        if (list->Cell(row, 0) == QString::number(key))
            return row;
    return -1;
}

inline QStringList rowTexts(platform::Listbox *list, int row) {
    QStringList texts;
    // Always six cells, the key first and then the five fields, matching the shape of a table()
    // row.
    for (int column = 0; column < 6; ++column)
        texts << list->Cell(row, column);
    return texts;
}

// The rows of a list in list order, every cell as text.
inline QList<QStringList> listRows(platform::Listbox *list) {
    QList<QStringList> rows;
    for (int row = 0; row < list->ListCount(); ++row)
        rows << rowTexts(list, row);
    return rows;
}

// The five fields from top to bottom, disabled ones included.
inline QStringList fieldTexts(EntryEditor *editor) {
    return {editor->TextField1->text(), editor->TextField2->text(), editor->TextField3->text(),
            editor->TextField4->text(), editor->TextField5->text()};
}

inline void setFieldTexts(EntryEditor *editor, const QStringList &texts) {
    QLineEdit *const fields[] = {editor->TextField1, editor->TextField2, editor->TextField3, editor->TextField4,
                                 editor->TextField5};
    // Disabled fields are skipped, so the insert-passwords window keeps the date it wrote for
    // itself. If fewer than five texts are given, value() fills the remaining fields with empty
    // strings.
    for (int i = 0; i < 5; ++i)
        if (fields[i]->isEnabled())
            fields[i]->setText(texts.value(i));
}

// The key of the entry an edit window shows, which its Update Data writes to.
inline qint64 entryKey(EntryEditor *editor) {
    // Any editor that is not a w_edit_tab0 is treated as a w_edit_tab1.
    if (auto *passwords = qobject_cast<w_edit_tab0 *>(editor))
        return passwords->EntryKey;
    return qobject_cast<w_edit_tab1 *>(editor)->EntryKey;
}

// Returns the currently open instance of the kind's class; the tests read a null result as the
// window having closed.
inline EntryEditor *openInstance(int kind) {
    switch (kind) {
    case InsertPasswords:
        return platform::OpenInstance<w_insert_tab0>();
    case EditPasswords:
        return platform::OpenInstance<w_edit_tab0>();
    case InsertTelephones:
        return platform::OpenInstance<w_insert_tab1>();
    default:
        return platform::OpenInstance<w_edit_tab1>();
    }
}

// Opens an editor as the user does: the sheet's tab, then New, or the row and then Edit.
inline EntryEditor *openThroughToolbar(Orvalis *main, int kind, int row = -1) {
    const Sheet &sheet = sheetOf(kind);
    // The tab is switched first so that the current sheet matches kind before any toolbar button
    // is clicked.
    main->TabPanel1->setCurrentIndex(sheet.tab);
    if (isEdit(kind)) {
        // row is used only for edit kinds and defaults to -1, so callers opening an edit window
        // must pass the list row.
        listOf(main, sheet)->SetListIndex(row);
        main->MainToolbar1->Click(main->MainToolbar1->EditButton);
    } else {
        main->MainToolbar1->Click(main->MainToolbar1->InsertButton);
    }
    // The editor is looked up after the click rather than taken from it, so a second call hands
    // back a window that is already open.
    return openInstance(kind);
}

} // namespace fixture
