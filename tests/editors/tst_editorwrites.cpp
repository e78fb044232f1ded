/*
 * Checks what the insert and edit windows of both sheets write when PushButton1 is clicked or
 * Return is pressed in the first field: which row lands in which table under which key, and how
 * the sheet's list and the entry count TNOE on the main window follow. It also checks the failure
 * paths: the window stays open with its typing, nothing reaches the table or the list, the message
 * comes through h, and the connection is left closed. Each test builds a fresh database through h,
 * seeds rows with addEntry, opens the main window and then an editor through the toolbar. It
 * compares table(...) and listRows(...) afterwards. Tests that expect silence drain h's messages
 * at the end and compare them with an empty list.
 */
#include "EditorFixture.h"

#include "platform/Database.h"
#include "platform/Label.h"
#include "support/TestCase.h"

#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>

using namespace fixture;

class EditorWritesTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void saveNewEntry_data();
    void saveNewEntry();
    void keysOneAndTwoInAnEmptySheet_data();
    void keysOneAndTwoInAnEmptySheet();
    void saveWhileTheOtherSheetShows_data();
    void saveWhileTheOtherSheetShows();
    void saveWhileLockedBuildsNoMainWindow();
    void databaseErrorKeepsTheWindow_data();
    void databaseErrorKeepsTheWindow();
    void unopenableDatabaseKeepsTheWindow_data();
    void unopenableDatabaseKeepsTheWindow();
    void updateEntry_data();
    void updateEntry();
    void bothEditWindowsWriteTheirOwnEntry();
    void keyZeroIsAnOrdinaryKey_data();
    void keyZeroIsAnOrdinaryKey();
    void entryGoneMeanwhileKeepsTheWindow_data();
    void entryGoneMeanwhileKeepsTheWindow();

private:
    // One row per sheet, carrying both the insert and the edit kind, so a test can fetch whichever
    // column it needs.
    static void sheets() {
        QTest::addColumn<int>("insertKind");
        QTest::addColumn<int>("editKind");
        QTest::newRow("passwords") << int(InsertPasswords) << int(EditPasswords);
        QTest::newRow("telephones") << int(InsertTelephones) << int(EditTelephones);
    }
    // One row per window kind, named after the window classes.
    static void kinds() {
        QTest::addColumn<int>("kind");
        QTest::newRow("w_insert_tab0") << int(InsertPasswords);
        QTest::newRow("w_edit_tab0") << int(EditPasswords);
        QTest::newRow("w_insert_tab1") << int(InsertTelephones);
        QTest::newRow("w_edit_tab1") << int(EditTelephones);
    }
};

// stored leaves out the key column, which the test prepends; on the password sheet the test
// replaces its fifth field with the expected date string.
void EditorWritesTest::saveNewEntry_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("stored"); // without the password sheet's date

    // Five strings each, for TextField1 to TextField5 in order.
    const QStringList empty = {"", "", "", "", ""};
    // The padding mixes spaces, a tab and a no-break space; the trimmed row expects "pw x", so the
    // no-break space counts as a blank too.
    const QStringList padded = {" Bank ", "  bank.example", "me\t", " \u00a0pw x ", " Mobile "};
    const QStringList trimmed = {"Bank", "bank.example", "me", "pw x", "Mobile"};
    // Blanks around a password may be part of it.
    const QStringList passwordKept = {"Bank", "bank.example", "me", " \u00a0pw x ", "Mobile"};
    QTest::newRow("passwords, all empty") << int(InsertPasswords) << empty << empty;
    QTest::newRow("telephones, all empty") << int(InsertTelephones) << empty << empty;
    QTest::newRow("passwords, blanks around") << int(InsertPasswords) << padded << passwordKept;
    QTest::newRow("telephones, blanks around") << int(InsertTelephones) << padded << trimmed;
}

void EditorWritesTest::saveNewEntry() {
    QFETCH(int, kind);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    const Sheet &sheet = sheetOf(kind);
    h->createDatabase();
    // Keys 7 and 8 exist, so the new entry is expected under 9, one above the largest key, and not
    // under the row count plus one (3).
    addEntry(*h, sheet, 7, {"Zed", "", "", "", ""});
    addEntry(*h, sheet, 8, {"Able", "", "", "", ""});
    // A fixed clock makes the password sheet's date string predictable.
    const QDateTime now(QDate(2026, 5, 4), QTime(8, 30));
    h->setNow(now);
    Orvalis *main = openMainWindow();
    platform::Listbox *list = listOf(main, sheet);

    EntryEditor *editor = openThroughToolbar(main, kind);
    setFieldTexts(editor, typed);
    // The spy is attached before the click, so the close that the save causes is counted.
    QSignalSpy closes(editor, &platform::Window::Closed);
    editor->PushButton1->click();

    // The password sheet's entry carries the date its window was created with.
    if (sheet.tab == PasswordSheet.tab)
        stored[4] = QLocale::system().toString(now, QLocale::ShortFormat);
    // The new row has the largest key, so it is the table's last row.
    QCOMPARE(table(*h, sheet).last(), QStringList{"9"} + stored);
    // The new row shows what was stored, sorted in among the others by column 1.
    QCOMPARE(list->ListCount(), 3);
    QCOMPARE(rowTexts(list, rowOfKey(list, 9)), QStringList{"9"} + stored);
    // Column 1 of every list row is collected and compared with a sorted copy of itself. In the
    // all-empty case "" sorts ahead of "Able" and "Zed".
    QStringList order;
    for (int row = 0; row < list->ListCount(); ++row)
        order << list->Cell(row, 1);
    QStringList sorted = order;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(order, sorted);
    // TNOE now counts the two seeded entries plus the saved one.
    QCOMPARE(main->TNOE->Text(), QStringLiteral("3"));
    QCOMPARE(closes.count(), 1);
    // A saved window is no longer an open instance.
    QVERIFY(!openInstance(kind));
    QCOMPARE(h->takeMessages(), QStringList());
}

void EditorWritesTest::keysOneAndTwoInAnEmptySheet_data() {
    sheets();
}

// In an empty sheet the first save takes key 1 and the second key 2. Pressing Return in TextField1
// saves just as the button does, and the count follows as 0, 1, 2.
void EditorWritesTest::keysOneAndTwoInAnEmptySheet() {
    QFETCH(int, insertKind);
    const Sheet &sheet = sheetOf(insertKind);
    h->createDatabase();
    Orvalis *main = openMainWindow();
    platform::Listbox *list = listOf(main, sheet);
    QCOMPARE(main->TNOE->Text(), QStringLiteral("0"));

    const QStringList names = {"First", "Second"};
    for (int i = 0; i < names.size(); ++i) {
        EntryEditor *editor = openThroughToolbar(main, insertKind);
        editor->TextField1->setText(names[i]);
        QTest::keyClick(editor->TextField1, Qt::Key_Return);
        QCOMPARE(main->TNOE->Text(), QString::number(i + 1));
        QCOMPARE(list->Cell(rowOfKey(list, i + 1), 1), names[i]);
    }
    // The table returns its rows in key order, so row 0 is key 1.
    const QList<QStringList> rows = table(*h, sheet);
    QCOMPARE(rows.size(), 2);
    QCOMPARE((QStringList{rows[0][0], rows[0][1], rows[1][0], rows[1][1]}), (QStringList{"1", "First", "2", "Second"}));
}

void EditorWritesTest::saveWhileTheOtherSheetShows_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("w_insert_tab0 over My Telephone Numbers") << int(InsertPasswords);
    QTest::newRow("w_insert_tab1 over My Passwords") << int(InsertTelephones);
}

void EditorWritesTest::saveWhileTheOtherSheetShows() {
    QFETCH(int, kind);
    const Sheet &sheet = sheetOf(kind);
    // shown is the other sheet, which holds the three seeded entries and is made the visible tab.
    const Sheet &shown = sheet.tab == PasswordSheet.tab ? TelephoneSheet : PasswordSheet;
    h->createDatabase();
    for (int key = 1; key <= 3; ++key)
        addEntry(*h, shown, key, {QStringLiteral("Entry %1").arg(key), "", "", "", ""});
    Orvalis *main = openMainWindow();
    EntryEditor *editor = openThroughToolbar(main, kind);
    // The tab is switched after the editor opens, so the save happens while the other sheet is
    // visible.
    main->TabPanel1->setCurrentIndex(shown.tab);
    // TNOE counts the visible sheet, so it shows 3 before the save.
    QCOMPARE(main->TNOE->Text(), QStringLiteral("3"));

    editor->TextField1->setText(QStringLiteral("Saved behind"));
    editor->PushButton1->click();

    // The row goes to its own list; the count goes on telling the visible sheet's.
    QCOMPARE(listOf(main, sheet)->ListCount(), 1);
    QCOMPARE(listOf(main, shown)->ListCount(), 3);
    QCOMPARE(main->TabPanel1Value(), shown.tab);
    QCOMPARE(main->TNOE->Text(), QStringLiteral("3"));
    // Switching back to the saved sheet recounts it, giving its single new entry.
    main->TabPanel1->setCurrentIndex(sheet.tab);
    QCOMPARE(main->TNOE->Text(), QStringLiteral("1"));
}

// The main window is closed before the save. The row must still be written, and no main window may
// be built to show it.
void EditorWritesTest::saveWhileLockedBuildsNoMainWindow() {
    h->createDatabase();
    Orvalis *main = openMainWindow();
    EntryEditor *editor = openThroughToolbar(main, InsertTelephones);
    main->Close();
    QVERIFY(!platform::OpenInstance<Orvalis>());

    editor->TextField1->setText(QStringLiteral("Saved while locked"));
    editor->PushButton1->click();

    QVERIFY(!platform::OpenInstance<Orvalis>());
    QVERIFY(!openInstance(InsertTelephones));
    // Key 1 in an empty table; the untyped fields are stored empty.
    QCOMPARE(table(*h, TelephoneSheet), (QList<QStringList>{{"1", "Saved while locked", "", "", "", ""}}));
}

// Builds four window kinds times two failures, eight rows in all.
void EditorWritesTest::databaseErrorKeepsTheWindow_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("sabotage"); // run on a second connection before the save
    QTest::addColumn<QString>("expected"); // the database's own text
    QTest::addColumn<QString>("undo");     // lets the next try through, if anything can

    const QString tables[] = {QStringLiteral("tessary"), QStringLiteral("telephone")};
    // Indexed as [sheet][insert or edit], matching tables and names.
    const int kindsBySheet[2][2] = {{InsertPasswords, EditPasswords}, {InsertTelephones, EditTelephones}};
    const char *names[2][2] = {{"w_insert_tab0", "w_edit_tab0"}, {"w_insert_tab1", "w_edit_tab1"}};
    for (int s = 0; s < 2; ++s) {
        for (int e = 0; e < 2; ++e) {
            // The trigger refuses the statement that the window's kind issues: INSERT for insert
            // windows, UPDATE for edit windows.
            const QString event = e == 0 ? QStringLiteral("INSERT") : QStringLiteral("UPDATE");
            QTest::addRow("%s, refused by the table", names[s][e])
                << kindsBySheet[s][e]
                << QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                  "'entry refused: disk quota'); END")
                       .arg(event, tables[s])
                << QStringLiteral("entry refused: disk quota") << QStringLiteral("DROP TRIGGER refuse");
            // A dropped table leaves undo empty, so the test ends after the failure checks.
            QTest::addRow("%s, table dropped", names[s][e])
                << kindsBySheet[s][e] << QStringLiteral("DROP TABLE %1").arg(tables[s])
                << QStringLiteral("no such table: %1").arg(tables[s]) << QString();
        }
    }
}

void EditorWritesTest::databaseErrorKeepsTheWindow() {
    QFETCH(int, kind);
    QFETCH(QString, sabotage);
    QFETCH(QString, expected);
    QFETCH(QString, undo);
    const Sheet &sheet = sheetOf(kind);
    h->createDatabase();
    // Entry 4 is the only row, so row 0 opens it for the edit kinds, and an insert would take key
    // 5.
    addEntry(*h, sheet, 4, {"Kept", "k2", "k3", "k4", "k5"});
    Orvalis *main = openMainWindow();
    platform::Listbox *list = listOf(main, sheet);
    main->TabPanel1->setCurrentIndex(sheet.tab);
    // A sentinel text shows that a failed save leaves the count untouched.
    main->TNOE->SetText(QStringLiteral("untouched"));

    EntryEditor *editor = openThroughToolbar(main, kind, 0);
    setFieldTexts(editor, {"Typed 1", "Typed 2", "Typed 3", "Typed 4", "Typed 5"});
    // The texts are read back from the editor because the expected InsertPasswords row takes field
    // 5 as the editor holds it.
    const QStringList typed = fieldTexts(editor);
    const QList<QStringList> listBefore = listRows(list);
    const QList<QStringList> tableBefore = table(*h, sheet);
    h->exec(sabotage);

    editor->PushButton1->click();

    QCOMPARE(h->takeMessages(), QStringList{expected});
    QCOMPARE(openInstance(kind), editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(fieldTexts(editor), typed);
    QCOMPARE(listRows(list), listBefore);
    QCOMPARE(main->TNOE->Text(), QStringLiteral("untouched"));
    // The failed save leaves the shared connection closed.
    QVERIFY(!Module1::Db->IsConnected());
    if (undo.isEmpty())
        return;

    // Nothing was written and nothing stays locked: once the table accepts it, the same click saves.
    QCOMPARE(table(*h, sheet), tableBefore);
    h->exec(undo);
    editor->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList());
    QVERIFY(!openInstance(kind));
    // An edit rewrites key 4 in place; an insert takes 5, one above the largest key.
    const QStringList saved = {isEdit(kind) ? "4" : "5",
                               "Typed 1",
                               "Typed 2",
                               "Typed 3",
                               "Typed 4",
                               kind == InsertPasswords ? typed[4] : QStringLiteral("Typed 5")};
    QCOMPARE(table(*h, sheet).last(), saved);
}

void EditorWritesTest::unopenableDatabaseKeepsTheWindow_data() {
    kinds();
}

void EditorWritesTest::unopenableDatabaseKeepsTheWindow() {
    QFETCH(int, kind);
    const Sheet &sheet = sheetOf(kind);
    h->createDatabase();
    addEntry(*h, sheet, 4, {"Kept", "k2", "k3", "k4", "k5"});
    Orvalis *main = openMainWindow();
    platform::Listbox *list = listOf(main, sheet);
    EntryEditor *editor = openThroughToolbar(main, kind, 0);
    setFieldTexts(editor, {"Typed 1", "Typed 2", "Typed 3", "Typed 4", "Typed 5"});
    const QStringList typed = fieldTexts(editor);
    const QList<QStringList> listBefore = listRows(list);
    const QString countBefore = main->TNOE->Text();
    // With the file removed the save cannot open the database.
    QVERIFY(QFile::remove(h->databaseFile()));

    editor->PushButton1->click();

    QCOMPARE(h->takeMessages(), QStringList{"The database couldn't be opened - nothing was saved"});
    QCOMPARE(openInstance(kind), editor);
    QCOMPARE(fieldTexts(editor), typed);
    QCOMPARE(listRows(list), listBefore);
    QCOMPARE(main->TNOE->Text(), countBefore);
    // The failed save does not create a new empty database file.
    QVERIFY(!QFile::exists(h->databaseFile()));
}

void EditorWritesTest::updateEntry_data() {
    sheets();
}

void EditorWritesTest::updateEntry() {
    QFETCH(int, editKind);
    const Sheet &sheet = sheetOf(editKind);
    const Sheet &other = sheet.tab == PasswordSheet.tab ? TelephoneSheet : PasswordSheet;
    h->createDatabase();
    addEntry(*h, sheet, 1, {"Mike", "m2", "m3", "m4", "m5"});
    // Key 2 is stored with blanks around its first field, to show that the update rewrites stored
    // text trimmed even when it was not retyped.
    addEntry(*h, sheet, 2, {" Kilo ", "k2", "k3", "k4", "k5"});
    // The other sheet also has a key 2, so the update must reach only the sheet's own table.
    addEntry(*h, other, 2, {"Other sheet", "o2", "o3", "o4", "o5"});
    Orvalis *main = openMainWindow();
    platform::Listbox *list = listOf(main, sheet);
    platform::Listbox *otherList = listOf(main, other);
    const QList<QStringList> otherBefore = listRows(otherList);

    // The editor is opened on the list row that holds key 2, wherever sorting put it.
    EntryEditor *editor = openThroughToolbar(main, editKind, rowOfKey(list, 2));
    // A sentinel text shows that an update does not recount.
    main->TNOE->SetText(QStringLiteral("count before"));
    QVERIFY(main->MainToolbar1->EditButton->Enabled());
    QCOMPARE(editor->TextField1->text(), QStringLiteral(" Kilo "));
    editor->TextField2->setText(QStringLiteral("  new address\t"));
    editor->TextField4->setText(QStringLiteral(" k 4 "));
    editor->TextField5->setText(QStringLiteral(" changed "));
    QSignalSpy closes(editor, &platform::Window::Closed);
    editor->PushButton1->click();

    // Every field is rewritten trimmed, the stored blanks included; a password keeps its blanks.
    const QString field4 = sheet.tab == PasswordSheet.tab ? QStringLiteral(" k 4 ") : QStringLiteral("k 4");
    // k3 was not touched and keeps its stored value.
    const QStringList updated = {"2", "Kilo", "new address", "k3", field4, "changed"};
    QCOMPARE(table(*h, sheet), (QList<QStringList>{{"1", "Mike", "m2", "m3", "m4", "m5"}, updated}));
    QCOMPARE(table(*h, other), (QList<QStringList>{{"2", "Other sheet", "o2", "o3", "o4", "o5"}}));
    // The list is reloaded from the table and sorted by column 1.
    QCOMPARE(listRows(list), (QList<QStringList>{updated, {"1", "Mike", "m2", "m3", "m4", "m5"}}));
    QCOMPARE(listRows(otherList), otherBefore);
    QCOMPARE(closes.count(), 1);
    // After the save the test expects both Delete and Edit to be disabled.
    QVERIFY(!main->MainToolbar1->DeleteButton->Enabled());
    QVERIFY(!main->MainToolbar1->EditButton->Enabled());
    QCOMPARE(main->TNOE->Text(), QStringLiteral("count before"));
    QCOMPARE(h->takeMessages(), QStringList());
}

// Two edit windows are open at once, on different sheets and different keys. Each must write only
// its own table and key.
void EditorWritesTest::bothEditWindowsWriteTheirOwnEntry() {
    h->createDatabase();
    for (const Sheet *sheet : {&PasswordSheet, &TelephoneSheet}) {
        addEntry(*h, *sheet, 2, {"Two", "", "", "", ""});
        addEntry(*h, *sheet, 7, {"Seven", "", "", "", ""});
    }
    Orvalis *main = openMainWindow();
    EntryEditor *passwords = openThroughToolbar(main, EditPasswords, rowOfKey(main->Listbox1, 2));
    EntryEditor *telephones = openThroughToolbar(main, EditTelephones, rowOfKey(main->Listbox2, 7));
    QCOMPARE(qobject_cast<w_edit_tab0 *>(passwords)->EntryKey, qint64(2));
    QCOMPARE(qobject_cast<w_edit_tab1 *>(telephones)->EntryKey, qint64(7));

    passwords->TextField2->setText(QStringLiteral("password entry 2"));
    telephones->TextField2->setText(QStringLiteral("telephone entry 7"));
    // Saving one window closes only that one; the other stays open.
    passwords->PushButton1->click();
    QVERIFY(!openInstance(EditPasswords));
    QCOMPARE(openInstance(EditTelephones), telephones);
    telephones->PushButton1->click();

    QCOMPARE(table(*h, PasswordSheet),
             (QList<QStringList>{{"2", "Two", "password entry 2", "", "", ""}, {"7", "Seven", "", "", "", ""}}));
    QCOMPARE(table(*h, TelephoneSheet),
             (QList<QStringList>{{"2", "Two", "", "", "", ""}, {"7", "Seven", "telephone entry 7", "", "", ""}}));
}

void EditorWritesTest::keyZeroIsAnOrdinaryKey_data() {
    sheets();
}

// Key 0 is a real key here. The editor must carry 0 and update that row, not treat it as a missing
// key.
void EditorWritesTest::keyZeroIsAnOrdinaryKey() {
    QFETCH(int, editKind);
    const Sheet &sheet = sheetOf(editKind);
    h->createDatabase();
    addEntry(*h, sheet, 0, {"Imported first", "", "", "", ""});
    addEntry(*h, sheet, 1, {"Imported second", "", "", "", ""});
    Orvalis *main = openMainWindow();

    EntryEditor *editor = openThroughToolbar(main, editKind, rowOfKey(listOf(main, sheet), 0));
    QCOMPARE(entryKey(editor), qint64(0));
    editor->TextField1->setText(QStringLiteral("Edited"));
    editor->PushButton1->click();

    QCOMPARE(table(*h, sheet),
             (QList<QStringList>{{"0", "Edited", "", "", "", ""}, {"1", "Imported second", "", "", "", ""}}));
}

void EditorWritesTest::entryGoneMeanwhileKeepsTheWindow_data() {
    sheets();
}

void EditorWritesTest::entryGoneMeanwhileKeepsTheWindow() {
    QFETCH(int, editKind);
    const Sheet &sheet = sheetOf(editKind);
    h->createDatabase();
    addEntry(*h, sheet, 5, {"Gone meanwhile", "", "", "", ""});
    addEntry(*h, sheet, 6, {"Stays", "", "", "", ""});
    Orvalis *main = openMainWindow();
    platform::Listbox *list = listOf(main, sheet);

    EntryEditor *editor = openThroughToolbar(main, editKind, rowOfKey(list, 5));
    // The entry is deleted directly in the database while its editor is open; sheet.key names the
    // key column.
    h->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 5").arg(QString::fromLatin1(sheet.table), sheet.key));
    editor->TextField1->setText(QStringLiteral("Written nowhere"));
    const QStringList typed = fieldTexts(editor);
    const QList<QStringList> listBefore = listRows(list);
    editor->PushButton1->click();

    // Nothing is written and the typing is kept, so the user can copy it into a new entry.
    QCOMPARE(h->takeMessages(), QStringList{"This entry no longer exists - nothing was updated"});
    // Only the untouched entry 6 remains; the update did not insert a row for key 5.
    QCOMPARE(table(*h, sheet), (QList<QStringList>{{"6", "Stays", "", "", "", ""}}));
    QCOMPARE(openInstance(editKind), editor);
    QCOMPARE(fieldTexts(editor), typed);
    QCOMPARE(listRows(list), listBefore);
    // As with other failures, the connection is left closed.
    QVERIFY(!Module1::Db->IsConnected());
}

TESSARY_TEST_MAIN(EditorWritesTest)
#include "tst_editorwrites.moc"
