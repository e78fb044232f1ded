/*
 * Tests the main window's two sheet lists: Listbox1, filled from the tessary table, and Listbox2,
 * filled from the telephone table. It covers their filling, sorting, headings and column widths,
 * and the language order kept after edits. It also checks empty or missing databases, banded rows,
 * and toolbar buttons that follow the selection. The entry count in TNOE follows the current tab,
 * edit windows open with a row's texts and key, and a row's web site opens by Go or right-click
 * under the address rules. The helpers insert rows with SQL before open() sets window preferences
 * and obtains the window, so each test fills the database first and opens the window afterwards.
 */
#include "app/Module1.h"
#include "editors/w_edit_tab0.h"
#include "editors/w_edit_tab1.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Graphics.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "support/TestCase.h"

#include <QCollator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QHelpEvent>
#include <QPainter>
#include <QTabWidget>
#include <QToolTip>

#include <algorithm>
#include <numeric>

// Each test builds its own database with createDatabase and its own window, so no rows carry over
// between tests.
class SheetListsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void layoutAndFillSortByColumnOne();
    void updateKeepsTheLanguagesOrder();
    void emptyOrUnreachableDatabaseGivesEmptyLists_data();
    void emptyOrUnreachableDatabaseGivesEmptyLists();
    void everyOtherRowIsShaded();
    void selectionRuleSwitchesRowCommands();
    void tabChangeClearsSelectionAndCounts();
    void openingForEditingCopiesTheRowAndKey_data();
    void openingForEditingCopiesTheRowAndKey();
    void doubleClickBelowTheRowsOpensNothing();
    void webSiteRule_data();
    void webSiteRule();
    void webSiteTheDesktopCannotOpen();
    void contextualClickOpensTheClickedRow();
    void cellsShowNoTooltip();

private:
    // Inserts one password row with fixed user, password and date texts: the key goes into the SQL
    // unquoted, while info and site go in single quotes and so must not contain one; a missing
    // site inserts an empty text.
    void addPassword(const QString &key, const QString &info, const QString &site = QString()) {
        h->exec(
            QStringLiteral("INSERT INTO tessary VALUES (%1, '%2', '%3', 'user', 'pw', 'date')").arg(key, info, site));
    }
    // Inserts one telephone row with fixed address, mail and phone texts; the name is quoted the
    // same way as above.
    void addPhone(const QString &key, const QString &name) {
        h->exec(
            QStringLiteral("INSERT INTO telephone VALUES (%1, '%2', 'addr', 'mail', 'home', 'mobile')").arg(key, name));
    }
    // Sets the main-window preferences and then obtains the window, so tests must add their rows
    // before calling this.
    Orvalis *open() {
        Module1::PrefsMainWindowWidth = 1101;
        Module1::PrefsMainWindowHeight = 634;
        Module1::PrefsListboxSize = QStringLiteral("13");
        return platform::ImplicitInstance<Orvalis>();
    }
    // Collects one column's cell texts in the list's current row order; an empty list gives an
    // empty list.
    static QStringList column(const platform::Listbox *list, int column) {
        QStringList cells;
        for (int row = 0; row < list->ListCount(); ++row)
            cells << list->Cell(row, column);
        return cells;
    }
    // Uses column 1 because column 0, holding the key, is hidden and would give an empty
    // rectangle; the point is in viewport coordinates, ready for mouse events.
    static QPoint rowCentre(platform::Listbox *list, int row) {
        return list->visualRect(list->model()->index(row, 1)).center();
    }
};

// The rows are inserted out of order, and the list must sort them by column 1 ignoring case.
void SheetListsTest::layoutAndFillSortByColumnOne() {
    h->createDatabase();
    addPassword(QStringLiteral("3"), QStringLiteral("banana"));
    addPassword(QStringLiteral("1"), QStringLiteral("Cherry"));
    addPassword(QStringLiteral("2"), QStringLiteral("apple"));
    addPhone(QStringLiteral("7"), QStringLiteral("Zoe"));
    addPhone(QStringLiteral("8"), QStringLiteral("adam"));
    Orvalis *w = open();

    QCOMPARE(column(w->Listbox1, 1), (QStringList{"apple", "banana", "Cherry"}));
    // The hidden key column moves with its row: apple has key 2, banana key 3, Cherry key 1.
    QCOMPARE(column(w->Listbox1, 0), (QStringList{"2", "3", "1"}));
    QCOMPARE(column(w->Listbox2, 1), (QStringList{"adam", "Zoe"}));
    // Column 5 holds the date, the sixth value of the insert.
    QCOMPARE(w->Listbox1->Cell(0, 5), QStringLiteral("date"));
    QVERIFY(w->Listbox1->isColumnHidden(0));
    // TNOE counts only the current sheet: three passwords, not the five rows of both tables.
    QCOMPARE(w->TNOE->Text(), QStringLiteral("3"));

    const QStringList passwordHeadings = {
        "Code", "I N F O R M A T I O N", "W E B S I T E", "U S E R N A M E", "P A S S W O R D", "D A T E   A D D E D"};
    const QStringList phoneHeadings = {
        "Code", "N A M E", "A D D R E S S", "E M A I L", "H O M E   P H O N E", "M O B I L E   P H O N E"};
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(w->Listbox1->Heading(c), passwordHeadings[c]);
        QCOMPARE(w->Listbox2->Heading(c), phoneHeadings[c]);
    }
    // The information column takes 40% of the password list, the name column 25% of the other.
    const int width1 = w->Listbox1->viewport()->width();
    // Allows one pixel either way for rounding, e.g. a 1000 px viewport gives 400 px and 150 px.
    QVERIFY(qAbs(w->Listbox1->columnWidth(1) - width1 * 0.40) <= 1);
    QVERIFY(qAbs(w->Listbox1->columnWidth(2) - width1 * 0.15) <= 1);
}

// Update Data empties the list and fills it again from the table: the rows come back in the order
// of the user's language, equal texts in the table's order, however the list was ordered before.
void SheetListsTest::updateKeepsTheLanguagesOrder() {
    // Keeps the default locale so it can be restored, then fixes US English so the expected order
    // does not depend on the machine.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    h->createDatabase();
    // The twenty texts include empty ones, digits, accents, case variants and non-Latin scripts.
    const QStringList texts = {"zeta",  "Apple",  "", "émile", "10",    "Emile", "apple", "2",    "Zürich",   "zurich",
                               "Ωmega", "Δελφοί", "", "日本",  "APPLE", "9",     "oslo",  "Oslo", "Ødegaard", "aero"};
    // Since 7 and 20 share no factor, keys 1 to 20 take each text once, e.g. key 1 takes texts[7]
    // "2" and key 3 takes texts[1] "Apple", and keys 21 to 40 repeat that pattern. So each plain
    // text appears twice, plus once more with " x" for keys 41 to 60.
    for (int key = 1; key <= 60; ++key)
        addPassword(QString::number(key), texts[(key * 7) % texts.size()] + (key > 40 ? QStringLiteral(" x") : ""));
    Orvalis *w = open();
    // Recomputed from the table after each change, so it always states the order the list must
    // have now.
    const auto expected = [&] {
        // The table's rows in its own order, sorted stably by the language's order of column 1.
        QCollator language{QLocale()};
        // Ignoring case makes "Apple", "apple" and "APPLE" compare equal, so they keep the table's
        // order.
        language.setCaseSensitivity(Qt::CaseInsensitive);
        const QList<QStringList> rows = h->query(QStringLiteral("SELECT c1, info1 FROM tessary"));
        std::vector<int> order(std::size_t(rows.size()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return language.compare(rows[a][1], rows[b][1]) < 0; });
        QStringList keys;
        for (const int row : order)
            keys << rows[row][0];
        return keys;
    };
    QCOMPARE(column(w->Listbox1, 0), expected());

    // Entry 1 takes the text of entries before and after it, entry 50 one of its own, entry 3 none.
    const std::pair<int, QString> updates[] = {{1, "apple"}, {50, "zzz new"}, {3, ""}, {1, "Zeta"}};
    for (const auto &[key, text] : updates) {
        // Selects the entry by finding its key's current row, since the rows move after every
        // update.
        w->Listbox1->SetListIndex(column(w->Listbox1, 0).indexOf(QString::number(key)));
        w->MainToolbar1->Click(w->MainToolbar1->EditButton);
        w_edit_tab0 *edit = platform::OpenInstance<w_edit_tab0>();
        QVERIFY(edit);
        edit->TextField1->setText(text);
        // PushButton1 saves the edit, after which the list must match the recomputed order.
        edit->PushButton1->click();
        QCOMPARE(column(w->Listbox1, 0), expected());
    }
    // Updates replace rows rather than adding them, so the 60 rows stay 60.
    QCOMPARE(w->Listbox1->ListCount(), 60);
    QLocale::setDefault(before);
}

void SheetListsTest::emptyOrUnreachableDatabaseGivesEmptyLists_data() {
    QTest::addColumn<bool>("databaseGone");
    QTest::newRow("empty tables") << false;
    QTest::newRow("database missing") << true;
}

void SheetListsTest::emptyOrUnreachableDatabaseGivesEmptyLists() {
    QFETCH(bool, databaseGone);
    h->createDatabase();
    // With the database file removed, opening must still give empty lists rather than fail.
    if (databaseGone)
        QVERIFY(QFile::remove(h->databaseFile()));
    Orvalis *w = open();
    QCOMPARE(w->Listbox1->ListCount(), 0);
    QCOMPARE(w->Listbox2->ListCount(), 0);
    // Headings are set even when no row was read.
    QCOMPARE(w->Listbox2->Heading(1), QStringLiteral("N A M E"));
    QCOMPARE(w->TNOE->Text(), QStringLiteral("0"));
}

// Calls both background-paint handlers straight on a white 10 by 10 image: odd columns use
// Listbox1 and even ones Listbox2, so each handler is tried on three columns of every row.
void SheetListsTest::everyOtherRowIsShaded() {
    h->createDatabase();
    for (int i = 0; i < 4; ++i)
        addPassword(QString::number(i), QStringLiteral("entry %1").arg(i));
    Orvalis *w = open();
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 6; ++col) {
            QImage cell(10, 10, QImage::Format_RGB32);
            cell.fill(Qt::white);
            QPainter painter(&cell);
            platform::Graphics g(&painter, 10, 10);
            platform::Listbox *list = col % 2 ? w->Listbox1 : w->Listbox2;
            const bool consumed = list == w->Listbox1 ? w->Listbox1_CellBackgroundPaint(g, row, col)
                                                      : w->Listbox2_CellBackgroundPaint(g, row, col);
            painter.end();
            // The handler must not consume the paint, so the list still draws the cell's content.
            QVERIFY(!consumed);
            // Even rows get the band colour and odd rows stay white, whatever the column.
            QCOMPARE(cell.pixelColor(5, 5), row % 2 == 0 ? QColor(0xE3, 0xF6, 0xFA) : QColor(Qt::white));
        }
    }
    // And as drawn on screen: the first row banded, the second not.
    const QImage shown = w->Listbox1->viewport()->grab().toImage();
    const QPoint first = rowCentre(w->Listbox1, 0) + QPoint(60, 0);
    const QPoint second = rowCentre(w->Listbox1, 1) + QPoint(60, 0);
    QCOMPARE(shown.pixelColor(first), QColor(0xE3, 0xF6, 0xFA));
    QVERIFY(shown.pixelColor(second) != QColor(0xE3, 0xF6, 0xFA));
}

// Delete, Edit and Go enable only while the password list has a selection; the telephone list
// switches Delete and Edit but leaves Go off.
void SheetListsTest::selectionRuleSwitchesRowCommands() {
    h->createDatabase();
    addPassword(QStringLiteral("1"), QStringLiteral("one"));
    addPhone(QStringLiteral("1"), QStringLiteral("someone"));
    Orvalis *w = open();
    MainToolbar *bar = w->MainToolbar1;

    w->Listbox1->SetListIndex(0);
    QVERIFY(bar->DeleteButton->Enabled() && bar->EditButton->Enabled() && bar->GoButton->Enabled());
    w->Listbox1->SetListIndex(-1);
    QVERIFY(!bar->DeleteButton->Enabled() && !bar->EditButton->Enabled() && !bar->GoButton->Enabled());

    // The telephone list never touches Go.
    w->TabPanel1->setCurrentIndex(1);
    w->Listbox2->SetListIndex(0);
    QVERIFY(bar->DeleteButton->Enabled() && bar->EditButton->Enabled());
    QVERIFY(!bar->GoButton->Enabled());
    w->Listbox2->SetListIndex(-1);
    QVERIFY(!bar->DeleteButton->Enabled() && !bar->EditButton->Enabled());

    // A click selects as the user sees it.
    w->TabPanel1->setCurrentIndex(0);
    // A real mouse click selects row 0 and enables Go, the same as SetListIndex does.
    QTest::mouseClick(w->Listbox1->viewport(), Qt::LeftButton, {}, rowCentre(w->Listbox1, 0));
    QCOMPARE(w->Listbox1->ListIndex(), 0);
    QVERIFY(bar->GoButton->Enabled());
}

// Changing tab clears both lists' selections and makes TNOE count the newly current sheet.
void SheetListsTest::tabChangeClearsSelectionAndCounts() {
    h->createDatabase();
    addPassword(QStringLiteral("1"), QStringLiteral("one"));
    addPassword(QStringLiteral("2"), QStringLiteral("two"));
    addPhone(QStringLiteral("1"), QStringLiteral("someone"));
    Orvalis *w = open();
    QCOMPARE(w->TNOE->Text(), QStringLiteral("2"));
    w->Listbox1->SetListIndex(1);
    w->TabPanel1->setCurrentIndex(1);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("1"));
    QCOMPARE(w->Listbox1->ListIndex(), -1);
    QCOMPARE(w->Listbox2->ListIndex(), -1);
    // Counting the password list while the telephone tab shows must not stick: the switches back
    // and forth recount the current sheet, so TNOE shows 1 again.
    w->EntryCount(w->Listbox1); // as an insert into the other sheet would
    w->TabPanel1->setCurrentIndex(0);
    w->TabPanel1->setCurrentIndex(1);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("1"));
}

// Pairs a key cell text with the key the edit window must take: blanks around digits are ignored,
// and text with no number gives 0, as "0" does.
void SheetListsTest::openingForEditingCopiesTheRowAndKey_data() {
    QTest::addColumn<QString>("keyCell");
    QTest::addColumn<qint64>("key");
    QTest::newRow("digits") << "12" << qint64(12);
    QTest::newRow("blanks around") << "  12 " << qint64(12);
    QTest::newRow("no number") << "x" << qint64(0);
    QTest::newRow("zero") << "0" << qint64(0);
}

void SheetListsTest::openingForEditingCopiesTheRowAndKey() {
    QFETCH(QString, keyCell);
    QFETCH(qint64, key);
    h->createDatabase();
    addPassword(QStringLiteral("5"), QStringLiteral("first"), QStringLiteral("site"));
    addPhone(QStringLiteral("9"), QStringLiteral("person"));
    Orvalis *w = open();
    // Overwrites the shown key cell, so the key comes from the list's cell and not from the table.
    w->Listbox1->SetCell(0, 0, keyCell);
    w->Listbox1->SetListIndex(0);
    w->Listbox1_DoubleClick();
    w_edit_tab0 *edit = platform::OpenInstance<w_edit_tab0>();
    QVERIFY(edit);
    // TextField1 takes the information, TextField2 the site and TextField5 the date.
    QCOMPARE(edit->TextField1->text(), QStringLiteral("first"));
    QCOMPARE(edit->TextField2->text(), QStringLiteral("site"));
    QCOMPARE(edit->TextField5->text(), QStringLiteral("date"));
    QCOMPARE(edit->EntryKey, key);

    // The other sheet's edit window takes its own row and key; the first keeps its own.
    w->TabPanel1->setCurrentIndex(1);
    w->Listbox2->SetListIndex(0);
    w->MainToolbar1->Click(w->MainToolbar1->EditButton);
    w_edit_tab1 *phone = platform::OpenInstance<w_edit_tab1>();
    QVERIFY(phone);
    QCOMPARE(phone->TextField1->text(), QStringLiteral("person"));
    QCOMPARE(phone->EntryKey, qint64(9));
    // Opening the telephone edit window leaves the password edit window's key as it was.
    QCOMPARE(edit->EntryKey, key);
}

void SheetListsTest::doubleClickBelowTheRowsOpensNothing() {
    h->createDatabase();
    addPassword(QStringLiteral("1"), QStringLiteral("only"));
    Orvalis *w = open();
    // 200 px below the only row's centre hits no row, so a double click there must open no edit
    // window.
    const QPoint below = rowCentre(w->Listbox1, 0) + QPoint(0, 200);
    QTest::mouseDClick(w->Listbox1->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(platform::OpenInstance<w_edit_tab0>(), nullptr);

    QTest::mouseDClick(w->Listbox1->viewport(), Qt::LeftButton, {}, rowCentre(w->Listbox1, 0));
    QVERIFY(platform::OpenInstance<w_edit_tab0>());
}

void SheetListsTest::webSiteRule_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("opened"); // "" when nothing opens
    QTest::newRow("bare host") << "www.example.com"
                               << "http://www.example.com";
    QTest::newRow("http kept") << "http://example.com/a"
                               << "http://example.com/a";
    QTest::newRow("https kept") << "https://example.com"
                                << "https://example.com";
    QTest::newRow("capitals") << "HTTPS://EXAMPLE.COM"
                              << "HTTPS://EXAMPLE.COM";
    QTest::newRow("another scheme kept") << "ftp://files.example.com"
                                         << "ftp://files.example.com";
    QTest::newRow("a host that begins with http") << "httpbin.org"
                                                  << "http://httpbin.org";
    QTest::newRow("blanks around, as typed") << "  spaced.example  "
                                             << "http://spaced.example";
    QTest::newRow("a scheme after blanks") << "\thttps://tab.example "
                                           << "https://tab.example";
    QTest::newRow("no letters before ://") << "1a://odd.example"
                                           << "http://1a://odd.example";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
}

void SheetListsTest::webSiteRule() {
    QFETCH(QString, site);
    QFETCH(QString, opened);
    h->createDatabase();
    addPassword(QStringLiteral("1"), QStringLiteral("entry"));
    Orvalis *w = open();
    // The site cell is set untrimmed, so Go must do the trimming itself.
    w->Listbox1->SetCell(0, 2, site); // as an insert window leaves a fresh row: the text as typed
    // The expected list holds nothing when nothing should open, or else one address parsed
    // tolerantly.
    const QList<QUrl> expected = opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened, QUrl::TolerantMode)};

    w->MainToolbar1->Click(w->MainToolbar1->GoButton); // disabled: nothing selected
    QVERIFY(h->openedUrls.isEmpty());
    w->Listbox1->SetListIndex(0);
    w->MainToolbar1->Click(w->MainToolbar1->GoButton);
    QCOMPARE(h->openedUrls, expected);

    // A right-click on the row opens the same address.
    h->openedUrls.clear();
    // The press and release of a right-click on the row must open the same address as Go.
    QTest::mousePress(w->Listbox1->viewport(), Qt::RightButton, {}, rowCentre(w->Listbox1, 0));
    QTest::mouseRelease(w->Listbox1->viewport(), Qt::RightButton, {}, rowCentre(w->Listbox1, 0));
    QCOMPARE(h->openedUrls, expected);

    // Go on the telephone sheet does nothing, whatever is selected.
    h->openedUrls.clear();
    w->TabPanel1->setCurrentIndex(1);
    w->Listbox1->SetListIndex(0);
    // Calls the toolbar handler directly, past the disabled button, to show that Go itself does
    // nothing while the telephone tab is current, even with a password row selected.
    w->MainToolbar1_Action(w->MainToolbar1->GoButton);
    QVERIFY(h->openedUrls.isEmpty());
}

void SheetListsTest::webSiteTheDesktopCannotOpen() {
    h->createDatabase();
    addPassword(QStringLiteral("1"), QStringLiteral("entry"), QStringLiteral("bank.example"));
    Orvalis *w = open();
    h->desktopOpensUrls = false;

    w->Listbox1->SetListIndex(0);
    w->MainToolbar1->Click(w->MainToolbar1->GoButton);
    QCOMPARE(h->takeMessages(), QStringList{"The web site could not be opened: http://bank.example"});
    // A right-button press alone, with no release, is enough to try the site and report the
    // failure.
    QTest::mousePress(w->Listbox1->viewport(), Qt::RightButton, {}, rowCentre(w->Listbox1, 0));
    QCOMPARE(h->takeMessages(), QStringList{"The web site could not be opened: http://bank.example"});
    QCOMPARE(h->openedUrls.size(), 2);
}

// A right-click selects the row under the pointer and opens that row's site, whatever was selected
// before.
void SheetListsTest::contextualClickOpensTheClickedRow() {
    h->createDatabase();
    addPassword(QStringLiteral("1"), QStringLiteral("a first"), QStringLiteral("first.example"));
    addPassword(QStringLiteral("2"), QStringLiteral("b second"), QStringLiteral("second.example"));
    addPhone(QStringLiteral("1"), QStringLiteral("someone"));
    Orvalis *w = open();
    platform::Listbox *list = w->Listbox1;
    const auto rightClick = [](platform::Listbox *on, QPoint at) {
        QTest::mousePress(on->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(on->viewport(), Qt::RightButton, {}, at);
    };

    // Nothing selected: the clicked row is selected and its site opens.
    rightClick(list, rowCentre(list, 1));
    QCOMPARE(h->openedUrls, (QList<QUrl>{QUrl(QStringLiteral("http://second.example"))}));
    QCOMPARE(list->ListIndex(), 1);
    QVERIFY(w->MainToolbar1->GoButton->Enabled());

    // Another row selected: the clicked row wins, as the highlight shows.
    h->openedUrls.clear();
    list->SetListIndex(1);
    rightClick(list, rowCentre(list, 0));
    QCOMPARE(h->openedUrls, (QList<QUrl>{QUrl(QStringLiteral("http://first.example"))}));
    QCOMPARE(list->ListIndex(), 0);

    // Empty space below the rows: nothing opens and the selection stays, also after a press whose
    // release went to a message box (the site could not be opened) instead of the list.
    h->openedUrls.clear();
    const QPoint below = rowCentre(list, 1) + QPoint(0, 200);
    // RowFromXY gives -1 for empty space below the rows.
    QCOMPARE(list->RowFromXY(below.x(), below.y()), -1);
    rightClick(list, below);
    QVERIFY(h->openedUrls.isEmpty());
    QCOMPARE(list->ListIndex(), 0);
    // A press alone selects row 1, as when the release goes to a message box instead of the list;
    // a later full right-click on empty space must keep that selection.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, rowCentre(list, 1));
    QCOMPARE(list->ListIndex(), 1);
    rightClick(list, below);
    QCOMPARE(list->ListIndex(), 1);
    h->openedUrls.clear();

    // A plain click opens nothing; a right-click on the telephone list neither.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    w->TabPanel1->setCurrentIndex(1);
    rightClick(w->Listbox2, rowCentre(w->Listbox2, 0));
    QVERIFY(h->openedUrls.isEmpty());
}

// No cell in columns 1 to 5 has tooltip data, and resting the pointer on a cell shows no tooltip.
void SheetListsTest::cellsShowNoTooltip() {
    h->createDatabase();
    addPassword(QStringLiteral("1"), QStringLiteral("bank"), QStringLiteral("bank.example"));
    Orvalis *w = open();
    // The window must be shown and exposed so the list has real geometry and handles the tooltip
    // event.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    platform::Listbox *list = w->Listbox1;
    for (int column = 1; column <= 5; ++column) {
        QCOMPARE(list->model()->data(list->model()->index(0, column), Qt::ToolTipRole), QVariant());
        // As the pointer rests on the cell: the list asks for a tooltip and shows none.
        const QPoint at = list->visualRect(list->model()->index(0, column)).center();
        // Builds the event the toolkit sends when the pointer rests, with local and global
        // positions of the cell centre.
        QHelpEvent rest(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &rest);
        // On failure, prints the text of any tooltip that did appear.
        QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    }
}

TESSARY_TEST_MAIN(SheetListsTest)
#include "tst_sheetlists.moc"
