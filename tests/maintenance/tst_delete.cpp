/*
 * Drives deletes from the main window, either one record through the toolbar's Delete button or a
 * whole sheet through the menu command. Each test checks the confirmation texts, the database rows
 * and the lists on screen. Most tests start from fill, which creates the database, adds three
 * passwords and three telephone entries, and opens the window on one tab. clickDelete then selects
 * a row, sets the answer the confirmation will get and clicks Delete, so the answer must be in
 * place before the click. Failures are provoked with a wrong key, a removed database file or a
 * trigger that aborts deletes, and each must leave the rows and counts as they were.
 */
#include "MaintenanceFixture.h"
#include "mainwindow/MainToolbar.h"
#include "platform/Label.h"
#include "platform/MenuBar.h"
#include "support/TestCase.h"

#include <QFile>
#include <QImage>
#include <QScreen>

#include <functional>

using fixture::entries;

class DeleteTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void deletesTheSelectedEntryOnly_data();
    void deletesTheSelectedEntryOnly();
    void nothingIsSelectedAfterADelete_data();
    void nothingIsSelectedAfterADelete();
    void theScreenShowsTheListWithoutTheRow_data();
    void theScreenShowsTheListWithoutTheRow();
    void deletingTheOnlyEntryLeavesAnEmptySheet();
    void keyWithBlanksIsTrimmed();
    void keyThatIsNotANumberDeletesNothing_data();
    void keyThatIsNotANumberDeletesNothing();
    void databaseThatCannotOpenDeletesNothing();
    void deleteRejectedByTheDatabaseKeepsTheRows();
    void wholeSheetEmptiesOnlyTheVisibleSheet_data();
    void wholeSheetEmptiesOnlyTheVisibleSheet();
    void wholeSheetAnsweredNoChangesNothing();
    void wholeSheetWithADatabaseThatCannotOpen();

private:
    // Three entries in each sheet; the lists show them as Alpha, Bravo, Charlie.
    Orvalis *fill(int tab);
    void clickDelete(Orvalis *w, int row, bool yes);
};

// The names go in out of order, Charlie first, so the Alpha, Bravo, Charlie order of the lists
// does not come from insertion.
Orvalis *DeleteTest::fill(int tab) {
    h->createDatabase();
    for (const char *name : {"Charlie", "Alpha", "Bravo"}) {
        fixture::addPassword(*h, {name, "site", "user", "pw", "date"});
        fixture::addTelephone(*h, {name, "address", "mail", "home", "mobile"});
    }
    return fixture::mainWindow(tab);
}

// The list is picked by TabPanel1Value, the tab now showing, not by a tab argument, so the window
// must already be on the intended tab.
void DeleteTest::clickDelete(Orvalis *w, int row, bool yes) {
    platform::Listbox *list = fixture::sheetList(w, w->TabPanel1Value());
    list->SetListIndex(row);
    h->answer(yes);
    w->MainToolbar1->Click(w->MainToolbar1->DeleteButton);
}

void DeleteTest::deletesTheSelectedEntryOnly_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("My Passwords") << 0;
    QTest::newRow("My Telephone Numbers") << 1;
}

// Row 1 is Bravo, the middle entry, so one row above it and one below must both survive.
void DeleteTest::deletesTheSelectedEntryOnly() {
    QFETCH(int, tab);
    Orvalis *w = fill(tab);
    const auto otherBefore = entries(*h, 1 - tab);
    platform::Listbox *list = fixture::sheetList(w, tab);

    clickDelete(w, 1, true);

    QCOMPARE(h->takeMessages(), QStringList{"Delete this Record\n\nBravo\nAre You Sure?"});
    QCOMPARE(
        h->query(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(tab == 0 ? "info1" : "tname1", fixture::table(tab))),
        (QList<QStringList>{{"Alpha"}, {"Charlie"}}));
    // 1 - tab picks the other of the two tabs, whose table and list must stay untouched.
    QCOMPARE(entries(*h, 1 - tab), otherBefore);
    // The rows below move up in their order.
    QCOMPARE(list->ListCount(), 2);
    QCOMPARE(list->Cell(0, 1), QStringLiteral("Alpha"));
    QCOMPARE(list->Cell(1, 1), QStringLiteral("Charlie"));
    // TNOE's text follows the number of rows left, here three minus one.
    QCOMPARE(w->TNOE->Text(), QStringLiteral("2"));
    QCOMPARE(fixture::sheetList(w, 1 - tab)->ListCount(), 3);
}

void DeleteTest::nothingIsSelectedAfterADelete_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");
    for (int tab : {0, 1})
        for (int row : {0, 1, 2})
            QTest::addRow("%s, row %d", tab == 0 ? "My Passwords" : "My Telephone Numbers", row) << tab << row;
}

void DeleteTest::nothingIsSelectedAfterADelete() {
    QFETCH(int, tab);
    QFETCH(int, row);
    Orvalis *w = fill(tab);
    platform::Listbox *list = fixture::sheetList(w, tab);
    MainToolbar *toolbar = w->MainToolbar1;
    // The name is read before the delete because the row is gone afterwards.
    const QString name = list->Cell(row, 1);

    clickDelete(w, row, true);

    QCOMPARE(h->takeMessages(), QStringList{"Delete this Record\n\n" + name + "\nAre You Sure?"});
    QCOMPARE(list->ListCount(), 2);
    // An index of -1 and no selected rows mean nothing is left selected, which is why the buttons
    // that act on a selection are disabled.
    QCOMPARE(list->ListIndex(), -1);
    QCOMPARE(list->SelCount(), 0);
    QVERIFY(!toolbar->DeleteButton->Enabled());
    QVERIFY(!toolbar->EditButton->Enabled());
    QVERIFY(!toolbar->GoButton->Enabled());

    // A second Delete straight after has no entry to remove and asks nothing.
    toolbar->Click(toolbar->DeleteButton);
    QCOMPARE(h->takeMessages(), QStringList());
    QCOMPARE(entries(*h, tab).size(), 2);
}

void DeleteTest::theScreenShowsTheListWithoutTheRow_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");
    for (int tab : {0, 1})
        for (int row : {0, 2})
            QTest::addRow("%s, row %d", tab == 0 ? "My Passwords" : "My Telephone Numbers", row) << tab << row;
}

// What the window has painted, read back from its backing store: unlike a fresh rendering, it goes
// stale when a change is not repainted.
static QImage shownRows(Orvalis *w, platform::Listbox *list) {
    // grabWindow takes coordinates relative to the window, so the viewport's top-left corner is
    // first mapped into the window.
    const QPoint at = list->viewport()->mapTo(w, QPoint(0, 0));
    return w->screen()
        ->grabWindow(w->winId(), at.x(), at.y(), list->viewport()->width(), list->viewport()->height())
        .toImage();
}

// Both edges are included because QRect's right and bottom are the last pixels inside it; the scan
// stops at the first match.
static bool anyPixel(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

void DeleteTest::theScreenShowsTheListWithoutTheRow() {
    QFETCH(int, tab);
    QFETCH(int, row);
    Orvalis *w = fill(tab);
    platform::Listbox *list = fixture::sheetList(w, tab);
    // Pixels can only be grabbed once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Both highlight colours count, since the selected row may be painted in the inactive colour
    // when the list lacks focus.
    const QRgb highlight = list->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactiveHighlight = list->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    const auto highlighted = [&](QRgb pixel) {
        return pixel == highlight || pixel == inactiveHighlight;
    };
    // Dark text on the rows' light backgrounds, or the highlight of the selected row.
    const auto drawn = [&](QRgb pixel) {
        return qGray(pixel) < 100 || highlighted(pixel);
    };
    const QRect rows = list->viewport()->rect();
    // The third row's area runs from its column 1 to its last column.
    const QRect thirdRow = list->visualRect(list->model()->index(2, 1))
                               .united(list->visualRect(list->model()->index(2, list->ColumnCount() - 1)));
    list->SetListIndex(row);
    // Before: three rows on the screen, one of them highlighted.
    QTRY_VERIFY(anyPixel(shownRows(w, list), thirdRow, drawn) && anyPixel(shownRows(w, list), rows, highlighted));

    h->answer(true);
    w->MainToolbar1->Click(w->MainToolbar1->DeleteButton);
    h->takeMessages();

    // After: the rows below have moved up, the third place is empty and nothing is highlighted.
    QCOMPARE(list->ListCount(), 2);
    QTRY_VERIFY(!anyPixel(shownRows(w, list), thirdRow, drawn) && !anyPixel(shownRows(w, list), rows, highlighted));
    // The first row keeps its band.
    const QPoint firstRow = list->visualRect(list->model()->index(0, 1)).center() + QPoint(60, 0);
    // A point 60 pixels right of the first row's second cell must still show the band colour, so
    // the repaint after the delete must not have wiped the rows that stay.
    QCOMPARE(shownRows(w, list).pixelColor(firstRow), QColor(0xE3, 0xF6, 0xFA));
}

void DeleteTest::deletingTheOnlyEntryLeavesAnEmptySheet() {
    h->createDatabase();
    fixture::addPassword(*h, {"Only", "", "", "", ""});
    Orvalis *w = fixture::mainWindow();

    clickDelete(w, 0, true);

    QCOMPARE(h->takeMessages(), QStringList{"Delete this Record\n\nOnly\nAre You Sure?"});
    QCOMPARE(entries(*h, 0), QList<QStringList>());
    QCOMPARE(w->Listbox1->ListCount(), 0);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("0"));
}

// Column 0 holds the key the delete uses. Padding it with spaces and a tab, and then finding the
// bare key's row gone from the table, shows the blanks are trimmed first.
void DeleteTest::keyWithBlanksIsTrimmed() {
    Orvalis *w = fill(0);
    const QString key = w->Listbox1->Cell(0, 0);
    w->Listbox1->SetCell(0, 0, QStringLiteral("  ") + key + QStringLiteral(" \t"));

    clickDelete(w, 0, true);

    h->takeMessages();
    QCOMPARE(h->query(QStringLiteral("SELECT info1 FROM tessary WHERE c1 = ") + key), QList<QStringList>());
    QCOMPARE(entries(*h, 0).size(), 2);
    QCOMPARE(w->Listbox1->Cell(0, 1), QStringLiteral("Bravo"));
}

// Each key must be refused whole: a fraction, or a number followed by more text, must not be read
// as its leading digits, so neither row 2 nor every row is deleted.
void DeleteTest::keyThatIsNotANumberDeletesNothing_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("fraction") << "2.5";
    QTest::newRow("SQL after the number") << "2 OR 1=1";
}

void DeleteTest::keyThatIsNotANumberDeletesNothing() {
    QFETCH(QString, key);
    Orvalis *w = fill(0);
    const auto before = entries(*h, 0);
    w->Listbox1->SetCell(1, 0, key);

    clickDelete(w, 1, true);

    // The confirmation comes first; the key is checked only after the answer is yes.
    QCOMPARE(h->takeMessages(), (QStringList{"Delete this Record\n\nBravo\nAre You Sure?",
                                             "This entry has no valid key - nothing was deleted"}));
    QCOMPARE(entries(*h, 0), before);
    QCOMPARE(w->Listbox1->ListCount(), 3);
    QCOMPARE(w->Listbox1->Cell(1, 1), QStringLiteral("Bravo"));
    QCOMPARE(w->TNOE->Text(), QStringLiteral("3"));
}

void DeleteTest::databaseThatCannotOpenDeletesNothing() {
    Orvalis *w = fill(0);
    const auto before = entries(*h, 0);
    // A wrong encryption key makes the database fail to open; this is reported and no row is
    // removed.
    Module1::Db->EncryptionKey = "not the key";

    clickDelete(w, 1, true);

    QCOMPARE(h->takeMessages(), (QStringList{"Delete this Record\n\nBravo\nAre You Sure?",
                                             "The database couldn't be opened - nothing was deleted"}));
    QCOMPARE(entries(*h, 0), before);
    QCOMPARE(w->Listbox1->ListCount(), 3);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("3"));
}

void DeleteTest::deleteRejectedByTheDatabaseKeepsTheRows() {
    Orvalis *w = fill(0);
    // The trigger aborts every delete on tab 0's table. Its message "kept" is shown both for the
    // single delete and for the whole-sheet delete that follows.
    h->exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON tessary BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    const auto before = entries(*h, 0);

    clickDelete(w, 1, true);
    h->answer(true);
    w->DeleteWholeSheet();

    QCOMPARE(h->takeMessages(),
             (QStringList{"Delete this Record\n\nBravo\nAre You Sure?", "kept",
                          "Delete ALL My Passwords?\nThis will delete ALL the data!\n\nAre You Sure?", "kept"}));
    QCOMPARE(entries(*h, 0), before);
    QCOMPARE(w->Listbox1->ListCount(), 3);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("3"));
}

void DeleteTest::wholeSheetEmptiesOnlyTheVisibleSheet_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("warning");
    QTest::newRow("My Passwords") << 0 << "Delete ALL My Passwords?\nThis will delete ALL the data!\n\nAre You Sure?";
    QTest::newRow("My Telephone Numbers")
        << 1 << "Delete ALL Telephone Numbers?\nThis will delete ALL the data!\n\nAre You Sure?";
}

void DeleteTest::wholeSheetEmptiesOnlyTheVisibleSheet() {
    QFETCH(int, tab);
    QFETCH(QString, warning);
    Orvalis *w = fill(tab);
    const auto otherBefore = entries(*h, 1 - tab);
    // The pass table must come through the sheet delete unchanged.
    const auto passBefore = h->query(QStringLiteral("SELECT Code2, mainpwd FROM pass"));
    QCOMPARE(passBefore.size(), 1);

    h->answer(true);
    QVERIFY(w->CommandsDeleteSheet()->Trigger());

    QCOMPARE(h->takeMessages(), QStringList{warning});
    QCOMPARE(entries(*h, tab), QList<QStringList>());
    QCOMPARE(fixture::sheetList(w, tab)->ListCount(), 0);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("0"));
    QCOMPARE(entries(*h, 1 - tab), otherBefore);
    QCOMPARE(fixture::sheetList(w, 1 - tab)->ListCount(), 3);
    QCOMPARE(h->query(QStringLiteral("SELECT Code2, mainpwd FROM pass")), passBefore);
}

void DeleteTest::wholeSheetAnsweredNoChangesNothing() {
    Orvalis *w = fill(1);
    const auto before = entries(*h, 1);
    // The file's bytes are read first, so the test shows that "no" leaves the file itself
    // unchanged, not just the rows.
    const QByteArray file = fixture::readFile(h->databaseFile());

    h->answer(false);
    QVERIFY(w->CommandsDeleteSheet()->Trigger());

    QCOMPARE(h->takeMessages(),
             QStringList{"Delete ALL Telephone Numbers?\nThis will delete ALL the data!\n\nAre You Sure?"});
    QCOMPARE(entries(*h, 1), before);
    QCOMPARE(fixture::readFile(h->databaseFile()), file);
    QCOMPARE(w->Listbox2->ListCount(), 3);
}

void DeleteTest::wholeSheetWithADatabaseThatCannotOpen() {
    Orvalis *w = fill(0);
    // Removing the file makes opening fail; the list must keep its three rows and the count must
    // stay at 3.
    QVERIFY(QFile::remove(h->databaseFile()));

    h->answer(true);
    w->DeleteWholeSheet();

    QCOMPARE(h->takeMessages(),
             (QStringList{"Delete ALL My Passwords?\nThis will delete ALL the data!\n\nAre You Sure?",
                          "The database couldn't be opened - nothing was deleted"}));
    QCOMPARE(w->Listbox1->ListCount(), 3);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("3"));
}

TESSARY_TEST_MAIN(DeleteTest)
#include "tst_delete.moc"
