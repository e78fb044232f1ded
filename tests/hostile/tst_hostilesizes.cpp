/*
 * Pushes very large data through the editors, the list and CSV import: five one-megabyte fields in
 * each sheet, a hundred thousand import lines, and a single line of ten thousand fields. Each test
 * starts from a fresh database holding an entry. It then checks, through bystanders, that entries
 * outside the sheet under test stay as they were. The megabyte test ends with the fixture's export
 * and import round trip.
 */
#include "HostileFixture.h"
#include "platform/Label.h"
#include "support/TestCase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>

using namespace hostile;

namespace {

// Data rows for the test that runs once per sheet.
void sheets() {
    QTest::addColumn<int>("tab");
    QTest::newRow("passwords") << PasswordSheet.tab;
    QTest::newRow("telephones") << TelephoneSheet.tab;
}

} // namespace

class HostileSizesTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void fieldsOfAMegabyte_data();
    void fieldsOfAMegabyte();
    void importOfAHundredThousandLines();
    void importOfALineOfTenThousandFields();

private:
    // Path of a file on the desktop, where the import tests put their CSV files.
    QString desktopFile(const QString &name) const { return QDir(h->desktop()).filePath(name); }
};

void HostileSizesTest::fieldsOfAMegabyte_data() {
    sheets();
}

void HostileSizesTest::fieldsOfAMegabyte() {
    QFETCH(int, tab);
    h->createDatabase();
    store(*h, tab, {{"small", "entry", "stays", "as", "it is"}});
    const Rows untouched = bystanders(*h, tab);
    Orvalis *main = openMainWindow(tab);
    platform::Listbox *list = listOf(main, tab);

    // A megabyte each, with what the CSV writer must quote spread through it.
    const QString piece = QStringLiteral("abc,\"de\"\nf\r\ng 🙂 \u200F");
    QStringList huge;
    for (int i = 0; i < 5; ++i) {
        // The index prefix makes each of the five texts different, so a field stored in the wrong
        // place is caught.
        QString text = QString::number(i) + u'x';
        // Grows by whole pieces past 1 << 20 UTF-16 units, then cuts to exactly that size.
        while (text.size() < (1 << 20))
            text += piece;
        text.truncate(1 << 20);
        text.back() = u'y'; // neither half an emoji nor a blank that the editors trim
        huge << text;
    }

    EntryEditor *insert = openInsertWindow(main, tab);
    QVERIFY(insert);
    setFieldTexts(insert, huge);
    // What the window holds after typing, the reference for all five stored fields.
    const QStringList saved = fieldTexts(insert);
    insert->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList());
    Rows afterSave = stored(*h, tab);
    QCOMPARE(afterSave.size(), 2);
    const QString key = afterSave[1][0];
    // Fields 1 to 4 must match what was typed, unit for unit; the fifth is checked only against
    // what the window held.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(afterSave[1][i + 1].size(), 1 << 20);
        // QVERIFY rather than QCOMPARE, so a failure does not print megabyte texts.
        QVERIFY(afterSave[1][i + 1] == huge[i]);
    }
    QVERIFY(afterSave[1].mid(1) == saved);
    // The list row for the new key shows the stored entry whole.
    QVERIFY(listed(list, 0)[rowOfKey(list, key)] == afterSave[1]);

    // The edit window holds the whole texts and writes them back whole.
    EntryEditor *edit = openEditWindow(main, tab, key);
    QVERIFY(edit);
    QVERIFY(fieldTexts(edit) == saved);
    edit->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList());
    // Writing back unchanged leaves the table as it was after the insert.
    QVERIFY(stored(*h, tab) == afterSave);
    QCOMPARE(bystanders(*h, tab), untouched);

    exportAndImportGiveBackTheSheet(*h, main, tab, untouched);
}

void HostileSizesTest::importOfAHundredThousandLines() {
    h->createDatabase();
    // An entry the import must replace; afterwards only imported rows remain in sheet 0.
    store(*h, 0, {{"replaced", "by", "the", "import", ""}});
    store(*h, 1, {{"other", "sheet", "stays", "as", "it is"}});
    const Rows untouched = bystanders(*h, 0);
    Orvalis *main = openMainWindow(0);
    constexpr int lines = 100000;
    QByteArray file;
    file.reserve(lines * 48);
    for (int i = 0; i < lines; ++i)
        file += QStringLiteral("entry %1,site %1,user,\"pw,\"\"%1\",date\n").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
    const QString path = desktopFile(QStringLiteral("big.csv"));
    writeFile(path, file);

    QElapsedTimer clock;
    clock.start();
    // Timed alone, so the limit below covers only the import.
    importSheet(*h, main, 0, path);
    const qint64 elapsed = clock.elapsed();

    // With count equal to max - min + 1, the keys run from 0 to lines - 1 without a gap.
    QCOMPARE(h->query(QStringLiteral("SELECT count(*), min(c1), max(c1) FROM tessary")),
             (Rows{{QString::number(lines), "0", QString::number(lines - 1)}}));
    // The first line, one in the middle and the last one, each compared field for field.
    for (int key : {0, 54321, lines - 1}) {
        const QString n = QStringLiteral("%1").arg(key, 6, 10, QLatin1Char('0'));
        QCOMPARE(h->query(QStringLiteral("SELECT * FROM tessary WHERE c1 = %1").arg(key)),
                 (Rows{{QString::number(key), "entry " + n, "site " + n, "user", "pw,\"" + n, "date"}}));
    }
    QCOMPARE(bystanders(*h, 0), untouched);
    QCOMPARE(main->Listbox1->ListCount(), lines);
    QCOMPARE(main->Listbox1->Cell(0, 1), QStringLiteral("entry 000000"));
    // The entry count shown matches the import.
    QCOMPARE(main->TNOE->Text(), QString::number(lines));
    // A few seconds here; a minute means the import has gone quadratic somewhere.
    QVERIFY2(elapsed < 60000, qPrintable(QStringLiteral("import took %1 ms").arg(elapsed)));
}

// Fields past the fifth are dropped, as on any line, however many there are.
void HostileSizesTest::importOfALineOfTenThousandFields() {
    h->createDatabase();
    store(*h, 1, {{"other", "sheet", "stays", "as", "it is"}});
    const Rows untouched = bystanders(*h, 0);
    Orvalis *main = openMainWindow(0);
    QByteArrayList fields;
    // Every third field from f1 on is quoted around a comma and a line break, so the record runs
    // across physical lines and the import must follow the quotes, not the line ends.
    for (int i = 0; i < 10000; ++i)
        fields << (i % 3 == 1 ? QByteArray("\"f") + QByteArray::number(i) + ",\n\"" : "f" + QByteArray::number(i));
    const QString path = desktopFile(QStringLiteral("wide.csv"));
    // A second, ordinary line shows that the import picks up where the wide record ends.
    writeFile(path, fields.join(',') + "\nnext,line,of,five,fields\n");

    importSheet(*h, main, 0, path);

    // The first record keeps f0 to f4, with the quoted ones unquoted; the second record gets key
    // 1.
    QCOMPARE(stored(*h, 0),
             (Rows{{"0", "f0", "f1,\n", "f2", "f3", "f4,\n"}, {"1", "next", "line", "of", "five", "fields"}}));
    QCOMPARE(bystanders(*h, 0), untouched);
    QCOMPARE(main->Listbox1->ListCount(), 2);
    QCOMPARE(main->TNOE->Text(), QStringLiteral("2"));
}

TESSARY_TEST_MAIN(HostileSizesTest)
#include "tst_hostilesizes.moc"
