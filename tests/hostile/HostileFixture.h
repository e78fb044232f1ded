#pragma once

#include "app/Module1.h"
#include "editors/EntryEditor.h"
#include "editors/w_edit_tab0.h"
#include "editors/w_edit_tab1.h"
#include "editors/w_insert_tab0.h"
#include "editors/w_insert_tab1.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Listbox.h"
#include "store/Sheets.h"
#include "support/Harness.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringDecoder>
#include <QStringList>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

// Driving the main window and the editors with texts and files a user should never have to send.
namespace hostile {

using Rows = QList<QStringList>;

inline const Sheet &sheetOf(int tab) {
    return tab == PasswordSheet.tab ? PasswordSheet : TelephoneSheet;
}

inline Orvalis *openMainWindow(int tab) {
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    main->TabPanel1->setCurrentIndex(tab);
    return main;
}

inline platform::Listbox *listOf(Orvalis *main, int tab) {
    return tab == PasswordSheet.tab ? main->Listbox1 : main->Listbox2;
}

// Every entry of the sheet's table, key first, in key order; texts exactly as stored.
inline Rows stored(const testing::Harness &h, int tab) {
    const Sheet &sheet = sheetOf(tab);
    return h.query(QString::fromLatin1(sheet.select) + QStringLiteral(" ORDER BY ") + QString::fromLatin1(sheet.key));
}

// The master-password row and the other sheet: what an operation on one sheet must never touch.
inline Rows bystanders(const testing::Harness &h, int tab) {
    return stored(h, 1 - tab) + h.query(QStringLiteral("SELECT Code2, mainpwd FROM pass"));
}

// Stores entries with bound texts, so that any text (a NUL too) arrives exactly.
inline void store(const testing::Harness &h, int tab, const Rows &rows) {
    const Sheet &sheet = sheetOf(tab);
    auto db = h.connect();
    QVERIFY(db);
    auto insert = db->Prepare(QString::fromLatin1(sheet.insert));
    QVERIFY(insert);
    for (const QStringList &row : rows) {
        for (int i = 0; i < 5; ++i)
            insert->Bind(i, row.value(i));
        insert->SQLExecute();
        QVERIFY2(!db->Error(), qPrintable(db->ErrorMessage()));
    }
    insert.reset();
    db->Commit();
    QVERIFY(!db->Error());
}

// Columns 0 to 5 (key first) or 1 to 5 of every row, in list order.
inline Rows listed(const platform::Listbox *list, int firstColumn = 1) {
    Rows rows;
    for (int row = 0; row < list->ListCount(); ++row) {
        QStringList cells;
        for (int column = firstColumn; column < 6; ++column)
            cells << list->Cell(row, column);
        rows << cells;
    }
    return rows;
}

inline int rowOfKey(const platform::Listbox *list, const QString &key) {
    for (int row = 0; row < list->ListCount(); ++row)
        if (list->Cell(row, 0) == key)
            return row;
    return -1;
}

inline QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QLineEdit *field(EntryEditor *editor, int index) {
    QLineEdit *const fields[] = {editor->TextField1, editor->TextField2, editor->TextField3, editor->TextField4,
                                 editor->TextField5};
    return fields[index];
}

inline QStringList fieldTexts(EntryEditor *editor) {
    QStringList texts;
    for (int i = 0; i < 5; ++i)
        texts << field(editor, i)->text();
    return texts;
}

// Types into every field the window lets the user change (a new password entry's date is fixed).
inline void setFieldTexts(EntryEditor *editor, const QStringList &texts) {
    for (int i = 0; i < 5; ++i)
        if (field(editor, i)->isEnabled())
            field(editor, i)->setText(texts.value(i));
}

// The sheet's New item.
inline EntryEditor *openInsertWindow(Orvalis *main, int tab) {
    main->TabPanel1->setCurrentIndex(tab);
    main->MainToolbar1->Click(main->MainToolbar1->InsertButton);
    return tab == PasswordSheet.tab ? static_cast<EntryEditor *>(platform::OpenInstance<w_insert_tab0>())
                                    : platform::OpenInstance<w_insert_tab1>();
}

// The entry's row, then the Edit item.
inline EntryEditor *openEditWindow(Orvalis *main, int tab, const QString &key) {
    main->TabPanel1->setCurrentIndex(tab);
    platform::Listbox *list = listOf(main, tab);
    list->SetListIndex(rowOfKey(list, key));
    main->MainToolbar1->Click(main->MainToolbar1->EditButton);
    return tab == PasswordSheet.tab ? static_cast<EntryEditor *>(platform::OpenInstance<w_edit_tab0>())
                                    : platform::OpenInstance<w_edit_tab1>();
}

// Export and import through the toolbar, agreeing to the question each asks.
inline void exportSheet(testing::Harness &h, Orvalis *main, int tab, const QString &path) {
    main->TabPanel1->setCurrentIndex(tab);
    h.answer(true);
    h.choose(path);
    main->MainToolbar1->Click(main->MainToolbar1->ExportCSVButton);
    const QStringList messages = h.takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].startsWith(QLatin1String("This will create a CSV file")));
}

// `after`: the messages the import shows after its question.
inline void importSheet(testing::Harness &h, Orvalis *main, int tab, const QString &path,
                        const QStringList &after = {}) {
    main->TabPanel1->setCurrentIndex(tab);
    h.answer(true);
    h.choose(path);
    main->MainToolbar1->Click(main->MainToolbar1->ImportCSVButton);
    const QStringList messages = h.takeMessages();
    QCOMPARE(messages.size(), 1 + after.size());
    QVERIFY(messages[0].startsWith(QLatin1String("This will import a CSV file")));
    QCOMPARE(messages.mid(1), after);
}

// What an import of rows in this order stores: keys 0, 1, 2 … before the five texts.
inline Rows numbered(const Rows &rows) {
    Rows out;
    for (int i = 0; i < rows.size(); ++i)
        out << QStringList{QString::number(i)} + rows[i];
    return out;
}

// The sheet as the list shows it goes out to a CSV file (valid UTF-8) and comes back exactly. A text
// holding a NUL goes out as a NUL byte, which makes the file no text to the import: it refuses the
// file and the sheet stays as it was.
inline void exportAndImportGiveBackTheSheet(testing::Harness &h, Orvalis *main, int tab, const Rows &untouched) {
    platform::Listbox *list = listOf(main, tab);
    const Rows shown = listed(list);
    const Rows before = stored(h, tab);
    const bool nul = std::any_of(shown.begin(), shown.end(), [](const QStringList &row) {
        return std::any_of(row.begin(), row.end(), [](const QString &text) { return text.contains(QChar(0)); });
    });
    const QString path = QDir(h.desktop()).filePath(QStringLiteral("sheet.csv"));

    exportSheet(h, main, tab, path);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString written = utf8(readFile(path));
    QVERIFY(!utf8.hasError());
    importSheet(h, main, tab, path,
                nul ? QStringList{QStringLiteral("The file could not be read - nothing was imported")} : QStringList());

    QCOMPARE(stored(h, tab), nul ? before : numbered(shown));
    QCOMPARE(listed(list), shown);
    QCOMPARE(bystanders(h, tab), untouched);
}

} // namespace hostile
