/*
 * Runs texts that trip naive code through each sheet's insert and edit windows, the list and a CSV
 * export and import. The texts include NUL, invalid UTF-8, direction marks, emoji, quotes, commas,
 * line breaks, U+FEFF, SQL-like text and surrounding blanks. hostileTexts supplies the texts,
 * sheetsAndTexts crosses them with both sheets, and trimmed predicts what the editors store. One
 * test types the texts and one stores them straight into the table. A third imports CSV bytes that
 * are not UTF-8 and expects each byte to be read as one Windows-1252 character.
 */
#include "HostileFixture.h"
#include "support/TestCase.h"

#include <QDir>
#include <QPushButton>

#include <algorithm>

using namespace hostile;

namespace {

// Texts that break naive code on the way into the database, the list, a CSV file and back.
const QList<std::pair<const char *, QString>> &hostileTexts() {
    // Built once and returned by reference, so both data functions share one list.
    static const QList<std::pair<const char *, QString>> texts = {
        {"NUL", QStringLiteral("before") + QChar(0) + QStringLiteral("after") + QChar(0) + u'x'},
        {"not UTF-8, as a CSV file brings it",
         QString::fromUtf8("bad \xff\xfe lead \xc3( overlong \xc0\xaf surrogate \xed\xa0\x80 cut \xe2\x82")},
        {"right-to-left marks",
         QStringLiteral("\u200F\u05E9\u05DC\u05D5\u05DD\u200E abc \u202Egnirts desrever\u202C \u2067iso\u2069")},
        {"emoji", QStringLiteral("🙂 👍🏽 👨‍👩‍👧 🏳️‍🌈 x")},
        {"quotes", QStringLiteral("\"it's\" ''\"\"\" `q` \"")},
        {"commas", QStringLiteral(",a,,b,,,")},
        {"line breaks", QStringLiteral("one\ntwo\r\nthree\rfour\n\n\r\r\nend")},
        {"byte-order mark first", QStringLiteral("\uFEFFstarts with U+FEFF")},
        {"all of them", QStringLiteral("\uFEFF\"a,\n") + QChar(0) + QStringLiteral("\u200F🙂\r\n\"")},
        {"looks like SQL", QStringLiteral("x'); DELETE FROM pass; --")},
        {"blanks around", QStringLiteral(" \t blanks\u00A0around \n")},
    };
    return texts;
}

// Eleven texts on two sheets give twenty-two rows, named like "passwords, NUL".
void sheetsAndTexts() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("text");
    for (int tab : {PasswordSheet.tab, TelephoneSheet.tab})
        for (const auto &[name, text] : hostileTexts())
            QTest::addRow("%s, %s", tab == PasswordSheet.tab ? "passwords" : "telephones", name) << tab << text;
}

// The editors store their fields trimmed, except the password sheet's Password field.
QStringList trimmed(int tab, const QStringList &texts) {
    QStringList out;
    for (const QString &text : texts)
        out << (tab == PasswordSheet.tab && out.size() == 3 ? text : text.trimmed());
    return out;
}

// Rows for the test that runs once per sheet without a text column.
void sheets() {
    QTest::addColumn<int>("tab");
    QTest::newRow("passwords") << PasswordSheet.tab;
    QTest::newRow("telephones") << TelephoneSheet.tab;
}

} // namespace

class HostileTextsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void throughEveryEditorTheListAndACsvFile_data();
    void throughEveryEditorTheListAndACsvFile();
    void storedTextsThroughTheListAndACsvFile_data();
    void storedTextsThroughTheListAndACsvFile();
    void csvBytesThatAreNotUtf8_data();
    void csvBytesThatAreNotUtf8();
};

void HostileTextsTest::throughEveryEditorTheListAndACsvFile_data() {
    sheetsAndTexts();
}

void HostileTextsTest::throughEveryEditorTheListAndACsvFile() {
    QFETCH(int, tab);
    QFETCH(QString, text);
    h->createDatabase();
    // One entry per sheet: the sheet's own must survive the insert, and the other sheet's stays
    // among the bystanders.
    store(*h, 0, {{"keep", "this", "password", "entry", "2024"}});
    store(*h, 1, {{"keep", "this", "telephone", "entry", "0123"}});
    const Rows untouched = bystanders(*h, tab);
    const Rows before = stored(*h, tab);
    Orvalis *main = openMainWindow(tab);
    platform::Listbox *list = listOf(main, tab);

    // Save Data: five fields of the text; a new password entry keeps its own date.
    const QStringList typed = {text, u'1' + text, text + u'2', QStringLiteral("3") + text + u'3', text + text};
    EntryEditor *insert = openInsertWindow(main, tab);
    QVERIFY(insert);
    setFieldTexts(insert, typed);
    const QStringList saved = fieldTexts(insert);
    // The first four fields show exactly what was typed; the fifth may differ, so stored rows are
    // compared with what the window shows.
    QCOMPARE(saved.mid(0, 4), typed.mid(0, 4));
    insert->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList());
    const Rows afterSave = stored(*h, tab);
    QCOMPARE(afterSave.size(), 2);
    // The entry stored beforehand is untouched.
    QCOMPARE(afterSave[0], before[0]);
    const QString key = afterSave[1][0];
    // The stored fields are the window's texts after the editors' trimming.
    QCOMPARE(afterSave[1].mid(1), trimmed(tab, saved));
    QCOMPARE(listed(list, 0)[rowOfKey(list, key)], afterSave[1]);

    // Update Data without a change: the window shows the stored texts and writes them back unchanged.
    EntryEditor *edit = openEditWindow(main, tab, key);
    QVERIFY(edit);
    // The edit window shows the stored texts as they are, with no second trimming.
    QCOMPARE(fieldTexts(edit), afterSave[1].mid(1));
    edit->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList());
    QCOMPARE(stored(*h, tab), afterSave);
    QCOMPARE(listed(list, 0)[rowOfKey(list, key)], afterSave[1]);

    // Update Data with the texts in other fields.
    const QStringList retyped = {typed[4], typed[3], typed[2], typed[1], typed[0]};
    edit = openEditWindow(main, tab, key);
    QVERIFY(edit);
    setFieldTexts(edit, retyped);
    edit->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList());
    const Rows afterUpdate = stored(*h, tab);
    // After the update only the new key's fields change, trimmed by the same rule.
    QCOMPARE(afterUpdate, (Rows{before[0], QStringList{key} + trimmed(tab, retyped)}));
    QCOMPARE(listed(list, 0)[rowOfKey(list, key)], afterUpdate[1]);
    QCOMPARE(bystanders(*h, tab), untouched);

    exportAndImportGiveBackTheSheet(*h, main, tab, untouched);
}

void HostileTextsTest::storedTextsThroughTheListAndACsvFile_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<Rows>("entries");
    Rows every;
    for (const auto &[name, text] : hostileTexts())
        every << QStringList{text, QString::fromLatin1(name), text + text, u' ' + text, text + u'\n'};
    // An entry whose fields are all empty.
    every << QStringList{"", "", "", "", ""};
    // Written first in the file, U+FEFF must not pass for a byte-order mark.
    const Rows markFirst = {{QStringLiteral("\uFEFFfirst"), QStringLiteral("\uFEFF"), "", "", "\uFEFF"}};
    for (int tab : {PasswordSheet.tab, TelephoneSheet.tab}) {
        const char *sheet = tab == PasswordSheet.tab ? "passwords" : "telephones";
        // Four rows: each sheet with both entry sets.
        QTest::addRow("%s, every text", sheet) << tab << every;
        QTest::addRow("%s, U+FEFF first", sheet) << tab << markFirst;
    }
}

// Entries as they stand in the table, untrimmed, however they got there.
void HostileTextsTest::storedTextsThroughTheListAndACsvFile() {
    QFETCH(int, tab);
    QFETCH(Rows, entries);
    h->createDatabase();
    // Written straight into the table, past the editors' trimming.
    store(*h, tab, entries);
    store(*h, 1 - tab, {{"other", "sheet", "stays", "as", "it is"}});
    const Rows untouched = bystanders(*h, tab);
    const Rows before = stored(*h, tab);
    // The table holds each entry exactly as given, keys aside.
    QCOMPARE(before.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(before[i].mid(1), entries[i]);

    Orvalis *main = openMainWindow(tab);
    platform::Listbox *list = listOf(main, tab);
    Rows shown = listed(list, 0);
    // The list order may differ from key order, so its rows are sorted by key number before
    // comparing.
    std::sort(shown.begin(), shown.end(),
              [](const QStringList &a, const QStringList &b) { return a[0].toInt() < b[0].toInt(); });
    QCOMPARE(shown, before);

    exportAndImportGiveBackTheSheet(*h, main, tab, untouched);
}

void HostileTextsTest::csvBytesThatAreNotUtf8_data() {
    sheets();
}

// A line that is not UTF-8 is read as Windows-1252, every byte a character; from then on the entry
// keeps exactly that text.
void HostileTextsTest::csvBytesThatAreNotUtf8() {
    QFETCH(int, tab);
    h->createDatabase();
    store(*h, 1 - tab, {{"other", "sheet", "stays", "as", "it is"}});
    const Rows untouched = bystanders(*h, tab);
    Orvalis *main = openMainWindow(tab);
    const QList<QByteArray> fields = {"lone \xff byte", "\xc3(", "\xed\xa0\x80\xed\xb0\x80", "\xc0\x80 overlong NUL",
                                      "cut at the end \xf0\x9f\x99"};
    const QString path = QDir(h->desktop()).filePath(QStringLiteral("bytes.csv"));
    // The second line mixes plain fields such as next and ok with other bytes, so the reading
    // applies to the whole line.
    writeFile(path, fields.join(',') + "\nnext,\xfe,\xf8\x88\x80\x80\x80,ok,\xe2\x82\n");

    importSheet(*h, main, tab, path);

    // The expected texts come from Qt's own windows-1252 decoder.
    const auto windows1252 = [](const QByteArray &bytes) {
        QStringDecoder decoder("windows-1252");
        return QString(decoder(bytes));
    };
    QStringList first;
    for (const QByteArray &bytes : fields)
        first << windows1252(bytes);
    // Two results pinned by hand, so a change in the decoder fails here instead of moving the
    // expectation with it.
    QCOMPARE(first[0], QStringLiteral("lone ÿ byte"));
    QCOMPARE(first[3], QStringLiteral("À€ overlong NUL"));
    const QStringList second = {"next", windows1252("\xfe"), windows1252("\xf8\x88\x80\x80\x80"), "ok",
                                windows1252("\xe2\x82")};
    // Keys 0 and 1 follow file order.
    QCOMPARE(stored(*h, tab), (Rows{QStringList{"0"} + first, QStringList{"1"} + second}));
    QCOMPARE(bystanders(*h, tab), untouched);

    // Updated unchanged, the entry keeps its texts.
    EntryEditor *edit = openEditWindow(main, tab, QStringLiteral("0"));
    QVERIFY(edit);
    // The edit window shows the decoded texts, and writing them back leaves both rows as imported.
    QCOMPARE(fieldTexts(edit), first);
    edit->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList());
    QCOMPARE(stored(*h, tab), (Rows{QStringList{"0"} + first, QStringList{"1"} + second}));

    exportAndImportGiveBackTheSheet(*h, main, tab, untouched);
}

TESSARY_TEST_MAIN(HostileTextsTest)
#include "tst_hostiletexts.moc"
