/*
 * Checks that an edit window closes when the command run on the visible sheet removes its entry:
 * deleting that entry, deleting the whole sheet, or importing a CSV file. Commands that leave the
 * entry in place keep the window open, and it can still save. Each case opens both edit windows on
 * key 2 of their sheets, with the one under test visible, and runs one command through run with
 * dialog answers queued on h. After a close, two inserts reuse the freed keys, and the test checks
 * that the old typing reached none of them.
 */
#include "EditorFixture.h"

#include "platform/MenuBar.h"
#include "support/TestCase.h"

#include <QFile>
#include <QSignalSpy>

using namespace fixture;

// An edit window writes only the entry it was opened on: when that entry goes, the window goes with
// it, because its key may come back naming another entry.
class EditWindowEntryTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void closesWhenItsEntryGoes_data();
    void closesWhenItsEntryGoes();
    void staysWhileItsEntryStays_data();
    void staysWhileItsEntryStays();

private:
    // One row per edit kind and path name; run picks its branch from the path text.
    static void pathsOnBothSheets(std::initializer_list<const char *> paths) {
        QTest::addColumn<int>("editKind");
        QTest::addColumn<QString>("path");
        for (int kind : {EditPasswords, EditTelephones})
            for (const char *path : paths)
                QTest::addRow("%s, %s", kind == EditPasswords ? "w_edit_tab0" : "w_edit_tab1", path)
                    << kind << QString::fromLatin1(path);
    }

    // Both sheets hold the entries 1 "One" and 2 "Two"; both edit windows show entry 2, the one
    // under test opened last, so its sheet is the visible one.
    EntryEditor *openBothOnEntryTwo(int editKind, Orvalis **main, EntryEditor **other) {
        h->createDatabase();
        for (const Sheet *sheet : {&PasswordSheet, &TelephoneSheet}) {
            addEntry(*h, *sheet, 1, {"One", "", "", "", ""});
            addEntry(*h, *sheet, 2, {"Two", "", "", "", ""});
        }
        *main = openMainWindow();
        const int otherKind = editKind == EditPasswords ? EditTelephones : EditPasswords;
        *other = openThroughToolbar(*main, otherKind, rowOfKey(listOf(*main, sheetOf(otherKind)), 2));
        (*other)->TextField2->setText(QStringLiteral("other sheet's typing"));
        EntryEditor *editor = openThroughToolbar(*main, editKind, rowOfKey(listOf(*main, sheetOf(editKind)), 2));
        editor->TextField2->setText(QStringLiteral("typing for entry 2"));
        return editor;
    }

    // Runs one of the commands that delete or replace entries of the visible sheet.
    void run(Orvalis *main, const QString &path) {
        // The command acts on whichever sheet the tab panel shows.
        const Sheet &sheet = main->TabPanel1Value() == PasswordSheet.tab ? PasswordSheet : TelephoneSheet;
        platform::Listbox *list = listOf(main, sheet);
        MainToolbar *toolbar = main->MainToolbar1;
        if (path.startsWith(u"delete entry")) {
            // Only paths ending in '2' select entry 2; "delete entry 1" selects entry 1.
            list->SetListIndex(rowOfKey(list, path.endsWith(u'2') ? 2 : 1));
            // Confirms the deletion prompt.
            h->answer(true);
            toolbar->Click(toolbar->DeleteButton);
        } else if (path.startsWith(u"delete whole sheet")) {
            // Only the "answered No" path declines the prompt.
            h->answer(!path.endsWith(u"No"));
            QVERIFY(main->CommandsDeleteSheet()->Trigger());
        } else {
            // Only "import" writes the file. "import of a missing file" chooses the same path with
            // nothing there.
            const QString file = h->desktop() + QStringLiteral("/sheet.csv");
            if (path == u"import") {
                QFile csv(file);
                QVERIFY(csv.open(QIODevice::WriteOnly));
                csv.write("Imported A,a2,a3,a4,a5\nImported B,b2,b3,b4,b5\nImported C,c2,c3,c4,c5\n");
            }
            h->answer(true);
            h->choose(file);
            toolbar->Click(toolbar->ImportCSVButton);
        }
        // Drains messages so the test's own final check sees only later ones.
        h->takeMessages();
    }
};

void EditWindowEntryTest::closesWhenItsEntryGoes_data() {
    pathsOnBothSheets({"delete entry 2", "delete whole sheet", "import"});
}

void EditWindowEntryTest::closesWhenItsEntryGoes() {
    QFETCH(int, editKind);
    QFETCH(QString, path);
    const Sheet &sheet = sheetOf(editKind);
    Orvalis *main = nullptr;
    EntryEditor *other = nullptr;
    EntryEditor *editor = openBothOnEntryTwo(editKind, &main, &other);
    QSignalSpy closes(editor, &platform::Window::Closed);

    run(main, path);

    QCOMPARE(closes.count(), 1);
    QVERIFY(!openInstance(editKind));
    // New entries take the freed keys again; the typing for the old entry 2 reaches none of them.
    const int insertKind = editKind == EditPasswords ? InsertPasswords : InsertTelephones;
    for (const char *name : {"New 1", "New 2"}) {
        EntryEditor *insert = openThroughToolbar(main, insertKind);
        insert->TextField1->setText(QString::fromLatin1(name));
        insert->PushButton1->click();
    }
    for (const QStringList &entry : table(*h, sheet))
        QVERIFY2(entry[2] != u"typing for entry 2", qPrintable(entry.join(u',')));
    // Expected rows: import leaves its 3 rows plus the 2 new ones, 5; deleting entry 2 leaves
    // entry 1 plus 2 new, 3; deleting the sheet leaves only the 2 new.
    QCOMPARE(table(*h, sheet).size(), path == u"import" ? 5 : path == u"delete entry 2" ? 3 : 2);

    // The other sheet's edit window keeps its entry and its typing.
    QCOMPARE(openInstance(editKind == EditPasswords ? EditTelephones : EditPasswords), other);
    other->PushButton1->click();
    // Row 1 of the other table is key 2, which the other window saved with its typing.
    QCOMPARE(table(*h, sheet.tab == PasswordSheet.tab ? TelephoneSheet : PasswordSheet)[1],
             (QStringList{"2", "Two", "other sheet's typing", "", "", ""}));
    QCOMPARE(h->takeMessages(), QStringList());
}

void EditWindowEntryTest::staysWhileItsEntryStays_data() {
    pathsOnBothSheets({"delete entry 1", "delete whole sheet answered No", "import of a missing file"});
}

void EditWindowEntryTest::staysWhileItsEntryStays() {
    QFETCH(int, editKind);
    QFETCH(QString, path);
    const Sheet &sheet = sheetOf(editKind);
    Orvalis *main = nullptr;
    EntryEditor *other = nullptr;
    EntryEditor *editor = openBothOnEntryTwo(editKind, &main, &other);

    run(main, path);

    QCOMPARE(openInstance(editKind), editor);
    QCOMPARE(editor->TextField2->text(), QStringLiteral("typing for entry 2"));
    editor->PushButton1->click();
    QVERIFY(!openInstance(editKind));
    // Key 2 is the largest key left in every path, so it is the last row.
    QCOMPARE(table(*h, sheet).last(), (QStringList{"2", "Two", "typing for entry 2", "", "", ""}));
    QCOMPARE(h->takeMessages(), QStringList());
}

TESSARY_TEST_MAIN(EditWindowEntryTest)
#include "tst_editwindowentry.moc"
