/*
 * Tests for exporting the password and telephone sheets to CSV files and importing them back. Each
 * test builds a database through the fixture, opens the main window, triggers an export or import
 * either by a toolbar click or by calling the tab's slot directly, and checks the results. The
 * checks cover the messages shown, the file dialog requests, the bytes on disk, the stored rows
 * and what the list shows. A toolbar click is checked to ask a confirmation question first, while
 * the direct slot calls are checked to ask none. Imports are expected to either replace a whole
 * sheet or leave the sheet, the other sheet and the database file untouched.
 */
#include "CsvBytes.h"
#include "MaintenanceFixture.h"
#include "app/Preferences.h"
#include "mainwindow/MainToolbar.h"
#include "platform/Label.h"
#include "platform/MenuBar.h"
#include "support/TestCase.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <sys/mount.h>
#include <sys/resource.h>

using csvbytes::Order;
using csvbytes::utf16;
using fixture::entries;
using Rows = QList<QStringList>;

namespace {

// Exact text of the confirmation shown before an export started from the toolbar; tests compare
// the message list against it verbatim.
const QString ExportQuestion =
    QStringLiteral("This will create a CSV file\nLIST OF ALL PASSWORDS\n\nIs that what you want to do?");
// Exact text of the confirmation shown before an import started from the toolbar.
const QString ImportQuestion =
    QStringLiteral("This will import a CSV file\ninto 'My Passwords' section\nIs that what you want to do?\n\n"
                   "If you are unsure select 'NO' and create a backup first");

// Texts that a naive comma split or SQL text would break.
const Rows Awkward = {
    {"Bank, savings", "https://bank.example/?a=1,2", "me", "p\"w,1", "1/2/2024"},
    {"  Blanks around  ", " x ", "", "  ", "end "},
    {"Line\nbreak", "two\r\nlines", "it's", "'quoted'", "\"\""},
    {"Zoë Ørsted", "Ünïcödé,", "日本", "ß", "emoji 🙂"},
    {"\"starts with a quote", "ends with a quote\"", ",", ",,", "\n"},
};

// A second path to a folder for the length of a test.
class BindMount {
public:
    // Creates the mount point first, because mount needs an existing directory. A failed mount
    // (commonly for lack of privilege) is not fatal; the errno text is kept for the caller to
    // report when it skips.
    BindMount(const QString &folder, const QString &at) : m_at(QFile::encodeName(at)) {
        QDir().mkpath(at);
        if (::mount(QFile::encodeName(folder).constData(), m_at.constData(), nullptr, MS_BIND, nullptr) == 0)
            m_mounted = true;
        else
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    // MNT_DETACH is a lazy unmount, so the mount goes away even if something still holds a file
    // open under it. Only a mount that succeeded is undone.
    ~BindMount() {
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    // Copying is refused because each copy's destructor would unmount the same point.
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QByteArray m_at;
    bool m_mounted = false;
    QString m_error;
};

} // namespace

// Each slot is one Qt Test case, and a slot with a _data twin runs once per row that the twin
// adds.
class CsvFilesTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void exportOfAnEmptyList();
    void exportWritesTheListInItsOrder_data();
    void exportWritesTheListInItsOrder();
    void exportReplacesAFileAndMakesItPrivate();
    void exportThatCannotCreateTheFile();
    void exportThatCannotWriteTheFileSaysSo();
    void exportAndImportGiveBackTheSameTexts_data();
    void exportAndImportGiveBackTheSameTexts();
    void importReplacesTheSheet_data();
    void importReplacesTheSheet();
    void importOfAnExportWithALineInWindows1252();
    void importOnTheTelephoneSheetTouchesNothingElse();
    void importCancelled();
    void importOfAFileThatCannotBeFound();
    void importOfAFileWithoutEntries_data();
    void importOfAFileWithoutEntries();
    void importOfAFileThatCannotBeRead();
    void importOfAFileThatIsNoText_data();
    void importOfAFileThatIsNoText();
    void exportRefusesTheProgramsOwnData_data();
    void exportRefusesTheProgramsOwnData();
    void exportGivesABareNameTheCsvSuffix_data();
    void exportGivesABareNameTheCsvSuffix();
    void importWithADatabaseThatCannotConnect();
    void importWithARejectedRowKeepsTheSheet();
    void importOfTenThousandLines();

private:
    // Gives every test the same starting sheets: two passwords stored as "old b" then "old a", and
    // one telephone entry. Later checks depend on these exact values and on "old a" being stored
    // second but listed first.
    Orvalis *fill();
    void checkSheetUnchanged(Orvalis *w, const Rows &before);
    // Writes the given bytes under the given name in the desktop folder and returns the full path,
    // ready to be handed to choose.
    QString csv(const QString &name, const QByteArray &bytes) {
        const QString path = QDir(h->desktop()).filePath(name);
        fixture::writeFile(path, bytes);
        return path;
    }
};

// "old b" is added before "old a", so storage order and the sorted list order differ, which lets
// tests tell the two apart.
Orvalis *CsvFilesTest::fill() {
    h->createDatabase();
    fixture::addPassword(*h, {"old b", "1", "2", "3", "4"});
    fixture::addPassword(*h, {"old a", "5", "6", "7", "8"});
    fixture::addTelephone(*h, {"Tel", "street", "mail", "home", "mobile"});
    return fixture::mainWindow();
}

// An empty sheet still yields a file: it exists, holds zero bytes and gets owner-only permissions.
void CsvFilesTest::exportOfAnEmptyList() {
    h->createDatabase();
    Orvalis *w = fixture::mainWindow();
    const QString path = QDir(h->desktop()).filePath(QStringLiteral("Tessary.csv"));

    // The toolbar path asks the export question before the dialog, so a yes is set up along with
    // the path.
    h->answer(true);
    h->choose(path);
    // Going through the toolbar button, rather than calling CSVExport_Tab1, is what makes the
    // question appear in the messages below.
    w->MainToolbar1->Click(w->MainToolbar1->ExportCSVButton);

    // Only the question is expected, so an empty export shows no error or success message.
    QCOMPARE(h->takeMessages(), QStringList{ExportQuestion});
    QCOMPARE(h->fileRequests.size(), 1);
    const platform::FileRequest &request = h->fileRequests[0];
    QCOMPARE(request.kind, platform::FileRequest::Kind::Save);
    QCOMPARE(request.proposedName, QStringLiteral("Tessary.csv"));
    QCOMPARE(request.initialFolder, h->desktop());
    QCOMPARE(request.filter, QStringLiteral("Text Documents (*.csv)"));
    // Existence is checked separately because an empty read could also come from a missing file.
    QVERIFY(QFile::exists(path));
    QCOMPARE(fixture::readFile(path), QByteArray());
    // 0600 means read and write for the owner only, since the file holds every password in plain
    // text.
    QCOMPARE(testing::Harness::mode(path), 0600);
}

// Runs the order test once per sheet; each sheet proposes its own file name in the save dialog.
void CsvFilesTest::exportWritesTheListInItsOrder_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("proposedName");
    QTest::newRow("My Passwords") << 0 << "Tessary.csv";
    QTest::newRow("My Telephone Numbers") << 1 << "Telephone.csv";
}

// The rows are added as c, a, B, and the expected file holds a, B, c. The export is sorted
// case-insensitively ("a" < "B" < "c"), not by insertion order and not by byte value, where "B"
// would come first.
void CsvFilesTest::exportWritesTheListInItsOrder() {
    QFETCH(int, tab);
    QFETCH(QString, proposedName);
    h->createDatabase();
    // Both fixture functions take the same arguments, so one pointer serves either sheet.
    auto add = tab == 0 ? fixture::addPassword : fixture::addTelephone;
    add(*h, {"c", "3", "33", "333", "3333"});
    add(*h, {"a", "b", "c", "d", "e"});
    // The leading and trailing blanks and the empty third field must come out unchanged and
    // unquoted, as " blank ,," in the expected bytes.
    add(*h, {"B", " blank ", "", "x", "y"});
    Orvalis *w = fixture::mainWindow(tab);
    const QString path = QDir(h->desktop()).filePath(QStringLiteral("out.csv"));

    h->choose(path);
    // Calls the slot directly, which asks no question, so no answer is prepared.
    tab == 0 ? w->CSVExport_Tab1() : w->CSVExport_Tab2();

    QCOMPARE(h->fileRequests.size(), 1);
    QCOMPARE(h->fileRequests[0].proposedName, proposedName);
    // Each line ends with a bare LF, including the last one, and plain fields get no quotes.
    QCOMPARE(fixture::readFile(path), QByteArray("a,b,c,d,e\nB, blank ,,x,y\nc,3,33,333,3333\n"));
    QCOMPARE(testing::Harness::mode(path), 0600);
}

// Covers exporting over an existing file: both its content and its permissions must be replaced.
void CsvFilesTest::exportReplacesAFileAndMakesItPrivate() {
    Orvalis *w = fill();
    // The old file is 1000 bytes, longer than the new content, so the exact comparison below also
    // proves the file was truncated.
    const QString path = csv(QStringLiteral("Tessary.csv"), QByteArray(1000, 'x'));
    // Starts from 0644 (group and others may read) to show that an existing file is tightened too,
    // not only newly created ones.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    h->choose(path);
    w->CSVExport_Tab1();

    QCOMPARE(fixture::readFile(path), QByteArray("old a,5,6,7,8\nold b,1,2,3,4\n"));
    QCOMPARE(testing::Harness::mode(path), 0600);
}

// The folder in the chosen path does not exist, so opening for write fails.
void CsvFilesTest::exportThatCannotCreateTheFile() {
    Orvalis *w = fill();
    h->choose(QDir(h->desktop()).filePath(QStringLiteral("no such folder/Tessary.csv")));
    w->CSVExport_Tab1();
    // The message is a fixed first line followed by the system's error text for the failed open.
    QCOMPARE(h->takeMessages(), QStringList{"The file could not be created!\nNo such file or directory"});
}

// Covers a write that fails after the file was created; the partial file must not be left behind.
void CsvFilesTest::exportThatCannotWriteTheFileSaysSo() {
    Orvalis *w = fill();
    const QString path = QDir(h->desktop()).filePath(QStringLiteral("Tessary.csv"));

    // A file-size limit stands in for a full disk.
    rlimit saved;
    // The current limit is saved so it can be put back exactly.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Ten bytes is less than the two exported lines, so the write fails partway through.
    small.rlim_cur = 10;
    // Without ignoring SIGXFSZ, going over the file-size limit would kill the test process.
    // Ignored, the write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    h->choose(path);
    w->CSVExport_Tab1();
    // The limit and handler are restored before any check, since a failing QCOMPARE returns at
    // once and would otherwise leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    const QStringList messages = h->takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith("The file could not be written - nothing was exported\n\n"),
             qPrintable(messages[0]));
    // The partly written file must be gone after the failure.
    QVERIFY(!QFile::exists(path));
}

void CsvFilesTest::exportAndImportGiveBackTheSameTexts_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("My Passwords") << 0;
    QTest::newRow("My Telephone Numbers") << 1;
}

// Round trip through export and import on texts with commas, quotes, line breaks, blanks and
// non-ASCII characters. Everything must come back identical, with keys renumbered from 0.
void CsvFilesTest::exportAndImportGiveBackTheSameTexts() {
    QFETCH(int, tab);
    h->createDatabase();
    for (const QStringList &row : Awkward)
        (tab == 0 ? fixture::addPassword : fixture::addTelephone)(*h, row);
    // The sheet list is read before the export so the re-imported list can be compared with what
    // was shown.
    Orvalis *w = fixture::mainWindow(tab);
    platform::Listbox *list = fixture::sheetList(w, tab);
    const Rows shown = fixture::rows(list);
    const QString path = QDir(h->desktop()).filePath(QStringLiteral("sheet.csv"));

    h->choose(path);
    // The same path is chosen twice: once for the export's save dialog and once for the import's
    // open dialog.
    tab == 0 ? w->CSVExport_Tab1() : w->CSVExport_Tab2();
    h->choose(path);
    tab == 0 ? w->CSVImport_Tab1() : w->CSVImport_Tab2();

    // Keys 0, 1, 2 … in the order of the file, which is the order the list showed.
    Rows expected;
    // Row i of the list becomes key i, because import numbers entries in file order and export
    // wrote them in list order.
    for (int i = 0; i < shown.size(); ++i)
        expected << QStringList{QString::number(i)} + shown[i];
    QCOMPARE(entries(*h, tab), expected);
    QCOMPARE(fixture::rows(list), shown);
    // TNOE's text is expected to hold the number of entries in the sheet after import.
    QCOMPARE(w->TNOE->Text(), QString::number(Awkward.size()));
}

// Each row pairs raw file bytes with the entries expected in the password table, each entry led by
// its key.
void CsvFilesTest::importReplacesTheSheet_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Rows>("stored");
    QTest::newRow("three lines") << QByteArray("x,1,2,3,4\nz,5,6,7,8\ny,9,10,11,12\n")
                                 << Rows{{"0", "x", "1", "2", "3", "4"},
                                         {"1", "z", "5", "6", "7", "8"},
                                         {"2", "y", "9", "10", "11", "12"}};
    // Short lines are padded to five fields with empty strings.
    QTest::newRow("fewer than five fields") << QByteArray("a,b\n") << Rows{{"0", "a", "b", "", "", ""}};
    // Fields past the fifth are dropped, not joined into the last one.
    QTest::newRow("more than five fields") << QByteArray("1,2,3,4,5,6,7\n") << Rows{{"0", "1", "2", "3", "4", "5"}};
    // Empty lines and lines of only blanks are skipped, and keys stay consecutive across them.
    QTest::newRow("blank lines skipped") << QByteArray("a,b,c,d,e\n\n  \nf,g,h,i,j\n\n")
                                         << Rows{{"0", "a", "b", "c", "d", "e"}, {"1", "f", "g", "h", "i", "j"}};
    // A line of four commas is not blank, so it becomes an entry of five empty fields.
    QTest::newRow("an entry of empty fields kept") << QByteArray(",,,,\n") << Rows{{"0", "", "", "", "", ""}};
    QTest::newRow("single quotes") << QByteArray("it's,'a',b,c,d\n") << Rows{{"0", "it's", "'a'", "b", "c", "d"}};
    // Fields are not trimmed: the blanks around each value are kept.
    QTest::newRow("blanks kept") << QByteArray(" a , b ,c,d, e \n") << Rows{{"0", " a ", " b ", "c", "d", " e "}};
    QTest::newRow("CRLF with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF"
                      "a,b,c,d,e\r\nf,g,h,i,j\r\n")
        << Rows{{"0", "a", "b", "c", "d", "e"}, {"1", "f", "g", "h", "i", "j"}};
    // Standard CSV quoting: a quoted field may hold commas and a line break, and a doubled quote
    // stands for one quote.
    QTest::newRow("quoted fields") << QByteArray("\"a,1\",\"b\nc\",\"say \"\"hi\"\"\",d,e\n")
                                   << Rows{{"0", "a,1", "b\nc", "say \"hi\"", "d", "e"}};
    QTest::newRow("CR line ends of an old Mac file")
        << QByteArray("a,b,c,d,e\rf,g,h,i,j\r") << Rows{{"0", "a", "b", "c", "d", "e"}, {"1", "f", "g", "h", "i", "j"}};
    QTest::newRow("Windows-1252 from a spreadsheet")
        << QByteArray("Caf\xE9,www.caf\xE9.example,Ren\xE9"
                      "e,p\xE4ss\x80\xA7,1/1/20\n")
        << Rows{{"0", "Café", "www.café.example", "Renée", "päss€§", "1/1/20"}};
    // Without a byte-order mark, a file that is UTF-8 except for one line is accepted. The
    // expected rows show that line read as Windows-1252 while the others stay UTF-8. The no-text
    // cases below refuse the same mix once a UTF-8 mark is present.
    QTest::newRow("UTF-8 with a line in Windows-1252")
        << QByteArray("p\xC3\xA4ss,w\xC3\xB6rd,\xE2\x82\xAC,x,y\nM\xFCller1,b,c,d,e\n")
        << Rows{{"0", "päss", "wörd", "€", "x", "y"}, {"1", "Müller1", "b", "c", "d", "e"}};
    QTest::newRow("UTF-16 with a byte-order mark, as spreadsheets save Unicode text")
        << utf16(QStringLiteral("Zoë,🙂,\"a,b\",d,e\r\nf,g,h,i,j\r\n"), Order::Little)
        << Rows{{"0", "Zoë", "🙂", "a,b", "d", "e"}, {"1", "f", "g", "h", "i", "j"}};
    // A quote inside an unquoted field is kept as a literal character. Strict CSV would run the
    // quoted field on to the next quote across the line break and merge entries; the expected rows
    // keep three separate entries instead.
    QTest::newRow("a stray quote in an old unquoted file")
        << QByteArray("Mail,mail.example,bob,\"x7!k,1/1/20\nBank,bank.example,al,pa\"ss,2/1/20\n"
                      "Shop,shop.example,cy,pw,3/1/20\n")
        << Rows{{"0", "Mail", "mail.example", "bob", "\"x7!k", "1/1/20"},
                {"1", "Bank", "bank.example", "al", "pa\"ss", "2/1/20"},
                {"2", "Shop", "shop.example", "cy", "pw", "3/1/20"}};
    // The text is stored verbatim and the table survives, so it reaches the database only as a
    // value.
    QTest::newRow("text that looks like SQL") << QByteArray("x'); DELETE FROM pass; --,b,c,d,e\n")
                                              << Rows{{"0", "x'); DELETE FROM pass; --", "b", "c", "d", "e"}};
}

// Import through the toolbar replaces the whole password sheet. It must not change the telephone
// sheet or the pass table, whose rows are captured first.
void CsvFilesTest::importReplacesTheSheet() {
    QFETCH(QByteArray, file);
    QFETCH(Rows, stored);
    Orvalis *w = fill();
    const auto telephone = entries(*h, 1);
    // The pass table is read before and after the import to show it is unchanged.
    const auto pass = h->query(QStringLiteral("SELECT Code2, mainpwd FROM pass"));
    const QString path = csv(QStringLiteral("in.csv"), file);

    h->answer(true);
    h->choose(path);
    // The toolbar click asks the import question, then opens the dialog whose request is checked
    // below.
    w->MainToolbar1->Click(w->MainToolbar1->ImportCSVButton);

    QCOMPARE(h->takeMessages(), QStringList{ImportQuestion});
    QCOMPARE(h->fileRequests.size(), 1);
    const platform::FileRequest &request = h->fileRequests[0];
    QCOMPARE(request.kind, platform::FileRequest::Kind::Open);
    QCOMPARE(request.title, QStringLiteral("Select a CSV text file"));
    QCOMPARE(request.initialFolder, h->desktop());
    QCOMPARE(request.filter, QStringLiteral("Text Documents (*.csv)"));

    // The old "old a" and "old b" entries are gone; only the file's lines remain, keyed from 0.
    QCOMPARE(entries(*h, 0), stored);
    QCOMPARE(entries(*h, 1), telephone);
    // Same query as before the import; the result must be identical.
    QCOMPARE(h->query(QStringLiteral("SELECT Code2, mainpwd FROM pass")), pass);
    // The list shows the table, keys included, sorted by column 1.
    QCOMPARE(w->Listbox1->ListCount(), stored.size());
    // The list is sorted, so its rows are matched to stored entries by the key in column 0, not by
    // position. In the "three lines" row, x, z, y are stored as keys 0, 1, 2, and the list shows
    // x, y, z.
    for (int row = 0; row < w->Listbox1->ListCount(); ++row) {
        const QString key = w->Listbox1->Cell(row, 0);
        // Column 0 holds the key, which fixture::rows leaves out, so the key is put back in front
        // before comparing with the stored entry.
        QCOMPARE(QStringList{key} + fixture::rows(w->Listbox1)[row], stored[key.toInt()]);
        // Checks that each row is not before the previous one in case-insensitive order of column
        // 1.
        if (row > 0)
            QVERIFY(w->Listbox1->Cell(row - 1, 1).compare(w->Listbox1->Cell(row, 1), Qt::CaseInsensitive) <= 0);
    }
    // TNOE's text must show the new entry count.
    QCOMPARE(w->TNOE->Text(), QString::number(stored.size()));
}

// An export that a program writing Windows-1252 added a line to: every UTF-8 text comes back as it was.
void CsvFilesTest::importOfAnExportWithALineInWindows1252() {
    // Two UTF-8 entries with non-ASCII text are exported and then extended by a line in another
    // encoding.
    h->createDatabase();
    fixture::addPassword(*h, {"Bank", "bank.example", "zoë", "pässwörd€", "1/2/2024"});
    fixture::addPassword(*h, {"Mail", "mail.example", "me", "🙂 日本", "2/2/2024"});
    Orvalis *w = fixture::mainWindow();
    const QString path = QDir(h->desktop()).filePath(QStringLiteral("Tessary.csv"));

    h->answer(true);
    h->choose(path);
    w->MainToolbar1->Click(w->MainToolbar1->ExportCSVButton);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        // The appended line uses CRLF, while the export wrote LF, so the file also mixes line
        // ends.
        QVERIFY(file.write("Shop,shop.example,M\xFCller1,\x80uro,3/2/2024\r\n") > 0);
    }
    h->answer(true);
    h->choose(path);
    w->MainToolbar1->Click(w->MainToolbar1->ImportCSVButton);

    // Each toolbar click asks its own question once, in order: export, then import.
    QCOMPARE(h->takeMessages(), (QStringList{ExportQuestion, ImportQuestion}));
    QCOMPARE(entries(*h, 0), (Rows{{"0", "Bank", "bank.example", "zoë", "pässwörd€", "1/2/2024"},
                                   {"1", "Mail", "mail.example", "me", "🙂 日本", "2/2/2024"},
                                   {"2", "Shop", "shop.example", "Müller1", "€uro", "3/2/2024"}}));
    // TNOE's text reports three entries: the two exported plus the appended line.
    QCOMPARE(w->TNOE->Text(), QStringLiteral("3"));
}

// Importing into the telephone sheet must leave the password table, the pass table and the
// password list alone.
void CsvFilesTest::importOnTheTelephoneSheetTouchesNothingElse() {
    Orvalis *w = fill();
    // Switches the window to the telephone tab before calling that tab's import slot.
    w->TabPanel1->setCurrentIndex(1);
    const auto passwords = entries(*h, 0);
    const auto pass = h->query(QStringLiteral("SELECT Code2, mainpwd FROM pass"));

    // The direct slot call asks no question, so only the file is chosen.
    h->choose(csv(QStringLiteral("tel.csv"), "Ann,1 Road,ann@mail,0123,0789\n"));
    w->CSVImport_Tab2();

    QCOMPARE(entries(*h, 1), (Rows{{"0", "Ann", "1 Road", "ann@mail", "0123", "0789"}}));
    QCOMPARE(entries(*h, 0), passwords);
    QCOMPARE(h->query(QStringLiteral("SELECT Code2, mainpwd FROM pass")), pass);
    QCOMPARE(fixture::rows(w->Listbox2), (Rows{{"Ann", "1 Road", "ann@mail", "0123", "0789"}}));
    // The password list still shows its two entries.
    QCOMPARE(w->Listbox1->ListCount(), 2);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("1"));
}

// Choosing no file must leave the sheet and the database file untouched, down to the last byte.
void CsvFilesTest::importCancelled() {
    Orvalis *w = fill();
    const auto before = entries(*h, 0);
    // The raw database file bytes are kept to show that nothing was written at all, not just that
    // the rows match.
    const QByteArray file = fixture::readFile(h->databaseFile());

    // std::nullopt is passed where a chosen path would go.
    h->choose(std::nullopt);
    w->CSVImport_Tab1();

    QCOMPARE(entries(*h, 0), before);
    // Byte-for-byte comparison of the whole database file.
    QCOMPARE(fixture::readFile(h->databaseFile()), file);
    QCOMPARE(w->Listbox1->ListCount(), 2);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("2"));
}

// A missing file must be reported and must leave the sheet and list unchanged.
void CsvFilesTest::importOfAFileThatCannotBeFound() {
    Orvalis *w = fill();
    const auto before = entries(*h, 0);

    h->choose(QDir(h->desktop()).filePath(QStringLiteral("nosuch.csv")));
    w->CSVImport_Tab1();

    // The message names the file by its name only, not its full path.
    QCOMPARE(h->takeMessages(), QStringList{"Error Reading input file: nosuch.csv"});
    QCOMPARE(entries(*h, 0), before);
    QCOMPARE(fixture::rows(w->Listbox1), (Rows{{"old a", "5", "6", "7", "8"}, {"old b", "1", "2", "3", "4"}}));
    // before[1] is "old a", stored second. Its key showing in the list's first row shows the list
    // keeps its sorted order and keys.
    QCOMPARE(w->Listbox1->Cell(0, 0), before[1][0]);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("2"));
}

// Shared checks for a refused import: stored entries unchanged, list rows and first key as filled,
// and a count of 2.
void CsvFilesTest::checkSheetUnchanged(Orvalis *w, const Rows &before) {
    QCOMPARE(entries(*h, 0), before);
    QCOMPARE(fixture::rows(w->Listbox1), (Rows{{"old a", "5", "6", "7", "8"}, {"old b", "1", "2", "3", "4"}}));
    // The first listed key must be that of "old a", the second stored entry.
    QCOMPARE(w->Listbox1->Cell(0, 0), before[1][0]);
    QCOMPARE(w->TNOE->Text(), QStringLiteral("2"));
}

// Files with no entry at all: each must be refused with a message rather than emptying the sheet.
void CsvFilesTest::importOfAFileWithoutEntries_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QByteArray();
    // The row name calls these three bytes a UTF-8 byte-order mark; with nothing after it, no
    // entries remain.
    QTest::newRow("a byte-order mark alone") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("blank lines") << QByteArray("\n\r\n\r\n");
    QTest::newRow("spaces and tabs") << QByteArray("   \n\t\n \t ");
}

// Unlike a file of four commas, which yields an entry, these files are refused and the old sheet
// stays.
void CsvFilesTest::importOfAFileWithoutEntries() {
    QFETCH(QByteArray, file);
    Orvalis *w = fill();
    const auto before = entries(*h, 0);

    h->choose(csv(QStringLiteral("nothing.csv"), file));
    w->CSVImport_Tab1();

    // One message and no question, because the slot is called directly.
    QCOMPARE(h->takeMessages(), QStringList{"The file holds no entries - nothing was imported"});
    checkSheetUnchanged(w, before);
}

// A directory is chosen in place of a file, so opening it for reading fails even though the path
// exists.
void CsvFilesTest::importOfAFileThatCannotBeRead() {
    Orvalis *w = fill();
    const auto before = entries(*h, 0);
    // The .csv name makes the folder look like a candidate file.
    const QString folder = QDir(h->desktop()).filePath(QStringLiteral("folder.csv"));
    QVERIFY(QDir().mkpath(folder));

    h->choose(folder);
    w->CSVImport_Tab1();

    // This is the same message as for bytes that are no text, not the "Error Reading input file"
    // message for a missing file.
    QCOMPARE(h->takeMessages(), QStringList{"The file could not be read - nothing was imported"});
    checkSheetUnchanged(w, before);
}

// Bytes that cannot be read as text in the encoding they appear to use. Every case must be refused
// before the sheet changes.
void CsvFilesTest::importOfAFileThatIsNoText_data() {
    QTest::addColumn<QByteArray>("file");
    // A NUL byte in the middle of a line marks the data as not text.
    QTest::newRow("NUL bytes") << QByteArray("a,b,c,d,e\nf,g") + '\0' + "h,i,j\n";
    // The third argument false leaves out the byte-order mark; without it the UTF-16 bytes are
    // refused, not guessed at.
    QTest::newRow("UTF-16 without a byte-order mark") << utf16(QStringLiteral("a,b,c,d,e\r\n"), Order::Little, false);
    // One extra byte after big-endian UTF-16 leaves half a code unit at the end.
    QTest::newRow("UTF-16 cut off inside a unit") << utf16(QStringLiteral("a,b,c,d,e\r\n"), Order::Big) + 'x';
    // A high surrogate with no low surrogate after it cannot be decoded.
    QTest::newRow("UTF-16 with a lone surrogate")
        << utf16(QStringLiteral("a,b,c,") + QChar(0xD800) + QStringLiteral(",e\r\n"), Order::Little);
    // The UTF-8 mark declares the whole file UTF-8, so a Windows-1252 line makes it invalid.
    // Without the mark, the same mix is imported per line.
    QTest::newRow("a line in Windows-1252 after a UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF"
                      "a,b,c,d,e\nM\xFCller,g,h,i,j\n");
}

// Bytes that are no text in the encoding they show: refused before the sheet is touched.
void CsvFilesTest::importOfAFileThatIsNoText() {
    // Every case goes through the same refusal path and the same unchanged-sheet checks.
    QFETCH(QByteArray, file);
    Orvalis *w = fill();
    const auto before = entries(*h, 0);

    h->choose(csv(QStringLiteral("bytes.csv"), file));
    w->CSVImport_Tab1();

    QCOMPARE(h->takeMessages(), QStringList{"The file could not be read - nothing was imported"});
    checkSheetUnchanged(w, before);
}

// Each row names a different way a chosen export path could reach the program's database,
// preferences or lock file.
void CsvFilesTest::exportRefusesTheProgramsOwnData_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("the database file") << "database";
    QTest::newRow("a new file in the data folder") << "new";
    QTest::newRow("a bare name in the data folder") << "bare";
    QTest::newRow("a link to the database") << "link";
    // The link's target does not exist yet, so following it would create a new file inside the
    // data folder.
    QTest::newRow("a link that leads nowhere yet, into the data folder") << "dangling";
    QTest::newRow("a new file behind a link to the data folder") << "folderLink";
    QTest::newRow("'..' after a link to the data folder") << "dotdot";
    // A hard link is a second name for the same file under the desktop. A check on path text alone
    // would not see it, yet a refusal is still expected.
    QTest::newRow("a second name of the database") << "hardLink";
    QTest::newRow("the preferences file") << "prefs";
    QTest::newRow("a new file in the preferences folder") << "prefsNew";
    QTest::newRow("a second name of the preferences file") << "prefsHardLink";
    QTest::newRow("a bind mount of the data folder") << "bindData";
    QTest::newRow("a bind mount of the preferences folder") << "bindPrefs";
    QTest::newRow("a bind mount of the application-data folder") << "bindShare";
    QTest::newRow("the lock file") << "lock";
    QTest::newRow("a second name of the lock file") << "lockHardLink";
}

// Nothing is written, whichever name or path leads into the data folder or the preferences folder.
void CsvFilesTest::exportRefusesTheProgramsOwnData() {
    // One export is tried per row; afterwards the database, preferences, lock file and the
    // listings of every folder involved must be unchanged.
    QFETCH(QString, kind);
    Orvalis *w = fill();
    Preferences::Load();
    const QDir data(h->dataFolder());
    const QDir desktop(h->desktop());
    // Preferences::Load runs first so that FolderPath and the preferences file refer to the loaded
    // preferences.
    const QDir prefs(Preferences::FolderPath());
    // share is the parent folder of the data folder; the lock file is created there.
    const QString share = QFileInfo(h->dataFolder()).path();
    // Mount point under the home folder for the bind rows; other rows leave it unused.
    const QString bound = h->home() + QStringLiteral("/bound");
    // Held in a pointer so the mount lasts through the export and the checks. It is unmounted when
    // the test returns, including on QSKIP or a failed check.
    std::unique_ptr<BindMount> mount;
    // Every kind beginning with "bind" mounts one of the three folders at bound.
    if (kind.startsWith(u"bind")) {
        mount = std::make_unique<BindMount>(kind == u"bindData"    ? h->dataFolder()
                                            : kind == u"bindPrefs" ? prefs.path()
                                                                   : share,
                                            bound);
        // Mounting needs privileges the test may not have, so these rows are skipped rather than
        // failed.
        if (!mount->mounted())
            QSKIP(qPrintable(QStringLiteral("cannot bind-mount a folder here: ") + mount->error()));
    }
    QString target;
    // Each branch sets the path handed to the save dialog and creates any link it needs. The final
    // else serves bindData and bindPrefs.
    if (kind == u"database") {
        target = h->databaseFile();
    } else if (kind == u"new") {
        target = data.filePath(QStringLiteral("Tessary.csv"));
    } else if (kind == u"bare") {
        target = data.filePath(QStringLiteral("TSY"));
    } else if (kind == u"link") {
        target = desktop.filePath(QStringLiteral("Tessary.csv"));
        // A symbolic link on the desktop pointing at the database file itself.
        QVERIFY(QFile::link(h->databaseFile(), target));
    } else if (kind == u"dangling") {
        target = desktop.filePath(QStringLiteral("Tessary.csv"));
        // A symbolic link to a file in the data folder that is not there yet.
        QVERIFY(QFile::link(data.filePath(QStringLiteral("new.csv")), target));
    } else if (kind == u"folderLink") {
        // Makes desktop/data a link to the data folder, so a new file under it lands in the data
        // folder.
        QVERIFY(QFile::link(h->dataFolder(), desktop.filePath(QStringLiteral("data"))));
        target = desktop.filePath(QStringLiteral("data/Tessary.csv"));
    } else if (kind == u"dotdot") {
        // Read as text, "data/.." is the Desktop; the system goes up from the data folder.
        QVERIFY(QFile::link(h->dataFolder(), desktop.filePath(QStringLiteral("data"))));
        // Resolved through the link, ".." leaves the data folder for its parent. The rest of the
        // path is expected to lead back into the program's own data.
        target = desktop.filePath(QStringLiteral("data/../Tessary/TSY.qdb"));
    } else if (kind == u"hardLink" || kind == u"prefsHardLink") {
        // Both hard-link rows put the second name on the desktop.
        target = desktop.filePath(QStringLiteral("Tessary.csv"));
        const QString of = kind == u"hardLink" ? h->databaseFile() : h->prefsFile();
        // ::link makes a hard link and returns 0 on success.
        QCOMPARE(::link(QFile::encodeName(of).constData(), QFile::encodeName(target).constData()), 0);
    } else if (kind == u"prefs") {
        target = h->prefsFile();
    } else if (kind == u"prefsNew") {
        target = prefs.filePath(QStringLiteral("Tessary.csv"));
    } else if (kind == u"lock" || kind == u"lockHardLink") {
        // The lock file is created empty in share so that it exists for both lock rows.
        const QString lock = QDir(share).filePath(QStringLiteral("Tessary.lock"));
        fixture::writeFile(lock, QByteArray());
        // For "lock" the lock file itself is the target; for "lockHardLink" a desktop name linked
        // to it.
        target = kind == u"lock" ? lock : desktop.filePath(QStringLiteral("Tessary.csv"));
        if (kind == u"lockHardLink")
            QCOMPARE(::link(QFile::encodeName(lock).constData(), QFile::encodeName(target).constData()), 0);
    } else if (kind == u"bindShare") {
        // Through the mount of share, this path is expected to reach the data folder again under
        // another name.
        target = bound + QStringLiteral("/Tessary/Tessary.csv");
    } else {
        // bindData and bindPrefs: a new file directly in the mounted folder.
        target = bound + QStringLiteral("/Tessary.csv");
    }
    // Snapshots are taken after setup, so the links and the lock file just made are part of the
    // baseline.
    const QByteArray database = fixture::readFile(h->databaseFile());
    const QByteArray preferences = fixture::readFile(h->prefsFile());
    // Listings include hidden entries, so no hidden temporary file may be left behind either.
    const QStringList prefsFiles = prefs.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList dataFiles = data.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList desktopFiles = desktop.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList shareFiles = QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Kept to show the lock file's content is not changed through its second name.
    const QByteArray lockBytes = fixture::readFile(QDir(share).filePath(QStringLiteral("Tessary.lock")));

    h->answer(true);
    h->choose(target);
    // The toolbar path asks the export question first, then refuses the chosen file.
    w->MainToolbar1->Click(w->MainToolbar1->ExportCSVButton);

    // The question is answered yes, then the refusal message asks for another file; no other error
    // follows.
    QCOMPARE(h->takeMessages(),
             (QStringList{ExportQuestion, "Choose another file - this one belongs to Tessary's own data"}));
    // Each snapshot is compared in turn: the database bytes and the data folder listing.
    QCOMPARE(fixture::readFile(h->databaseFile()), database);
    QCOMPARE(data.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), dataFiles);
    QCOMPARE(desktop.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), desktopFiles);
    QCOMPARE(fixture::readFile(h->prefsFile()), preferences);
    QCOMPARE(prefs.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), prefsFiles);
    QCOMPARE(QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), shareFiles);
    QCOMPARE(fixture::readFile(QDir(share).filePath(QStringLiteral("Tessary.lock"))), lockBytes);
    // The sheet itself still holds its two entries.
    QCOMPARE(entries(*h, 0).size(), 2);
}

// A typed name without an extension gets ".csv"; a name with an extension is kept. When the ".csv"
// file already exists, a replace question is asked.
void CsvFilesTest::exportGivesABareNameTheCsvSuffix_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("existing");
    // Only for rows with an existing file: 0 keeps it, 1 replaces it.
    QTest::addColumn<int>("answer"); // to the question about the file already there; -1: none asked
    // "passwords" is written as "passwords.csv" with no question, since no such file exists.
    QTest::newRow("bare name") << "passwords"
                               << "passwords.csv" << false << -1;
    QTest::newRow("name with another extension") << "passwords.txt"
                                                 << "passwords.txt" << false << -1;
    // The answer no keeps the old file's bytes.
    QTest::newRow("bare name, .csv there, kept") << "passwords"
                                                 << "passwords.csv" << true << 0;
    // The answer yes replaces the file with the export.
    QTest::newRow("bare name, .csv there, replaced") << "passwords"
                                                     << "passwords.csv" << true << 1;
}

// The existing file, if any, is made under the suffixed name, so the question can only arise after
// the suffix is added.
void CsvFilesTest::exportGivesABareNameTheCsvSuffix() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, existing);
    QFETCH(int, answer);
    Orvalis *w = fill();
    const QDir desktop(h->desktop());
    // The content "there before" tells a kept file from a replaced one.
    if (existing)
        fixture::writeFile(desktop.filePath(written), "there before");

    // The typed name, with or without an extension, is what goes back from the save dialog.
    h->choose(desktop.filePath(typed));
    // The answer is prepared only when the replace question is expected.
    if (answer >= 0)
        h->answer(answer == 1);
    w->CSVExport_Tab1();

    // The question names the suffixed file, and no other message appears; no question is asked
    // when nothing is there.
    QCOMPARE(h->takeMessages(),
             answer >= 0 ? QStringList{written + " already exists.\nDo you want to replace it?"} : QStringList());
    // Its Yes replaces a file: Return or Escape keeps it.
    if (answer >= 0)
        QCOMPARE(h->requests.last().defaultAnswer, platform::Answer::No);
    // A kept file still holds its old bytes; any other case holds the sorted export.
    QCOMPARE(fixture::readFile(desktop.filePath(written)),
             answer == 0 ? QByteArray("there before") : QByteArray("old a,5,6,7,8\nold b,1,2,3,4\n"));
    // Only the written file is in the desktop folder, so no file under the bare typed name was
    // created as well.
    QCOMPARE(desktop.entryList(QDir::Files), QStringList{written});
}

// With a wrong EncryptionKey the database cannot be opened for the import; the sheet must stay as
// it was.
void CsvFilesTest::importWithADatabaseThatCannotConnect() {
    Orvalis *w = fill();
    const auto before = entries(*h, 0);
    // Replaces the key on Module1::Db after fill, so the window is already open when the import
    // runs.
    Module1::Db->EncryptionKey = "not the key";

    h->choose(csv(QStringLiteral("in.csv"), "new,1,2,3,4\n"));
    w->CSVImport_Tab1();

    // The import is refused with this message and no other.
    QCOMPARE(h->takeMessages(), QStringList{"The database couldn't be opened - nothing was imported"});
    // The entries, read after the failure, are unchanged.
    QCOMPARE(entries(*h, 0), before);
}

// A trigger rejects some inserts. The whole import must be undone, including the row inserted
// before the rejection and the old entries it replaced.
void CsvFilesTest::importWithARejectedRowKeepsTheSheet() {
    Orvalis *w = fill();
    // RAISE(ABORT) fails just the one INSERT with the given message; any undo of earlier rows is
    // up to the import.
    h->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tessary WHEN NEW.info1 = 'boom' "
                           "BEGIN SELECT RAISE(ABORT, 'boom refused'); END"));
    const auto before = entries(*h, 0);

    // "first" comes before the rejected rows and "last" after them; none of them may remain.
    h->choose(csv(QStringLiteral("in.csv"), "first,1,2,3,4\nboom,1,2,3,4\nboom,5,6,7,8\nlast,1,2,3,4\n"));
    w->CSVImport_Tab1();

    // Only one message for two rejected rows, so the import stops at the first rejection, and the
    // message is the database's own error text.
    QCOMPARE(h->takeMessages(), QStringList{"boom refused"});
    // The old entries are back exactly, keys included.
    QCOMPARE(entries(*h, 0), before);
    QCOMPARE(fixture::rows(w->Listbox1), (Rows{{"old a", "5", "6", "7", "8"}, {"old b", "1", "2", "3", "4"}}));
    QCOMPARE(w->TNOE->Text(), QStringLiteral("2"));
}

// Volume test: ten thousand lines, each with a quoted field holding a comma, must all be imported
// with keys 0 to 9999.
void CsvFilesTest::importOfTenThousandLines() {
    Orvalis *w = fill();
    QByteArray file;
    // arg(i, 5, 10, '0') pads to five digits, so 42 gives "entry 00042". All three %1 markers take
    // the same number.
    for (int i = 0; i < 10000; ++i)
        file += QStringLiteral("entry %1,site %1,user,\"pw,%1\",date\n").arg(i, 5, 10, QLatin1Char('0')).toUtf8();

    // At about forty bytes a line, the file is roughly 400 KB.
    h->choose(csv(QStringLiteral("big.csv"), file));
    w->CSVImport_Tab1();

    // c1 holds the key: count, lowest and highest key show the numbering runs from 0 to 9999
    // without gaps.
    QCOMPARE(h->query(QStringLiteral("SELECT count(*), min(c1), max(c1) FROM tessary")),
             (Rows{{"10000", "0", "9999"}}));
    // The last line's quoted password comes back with its comma and without quotes.
    QCOMPARE(h->query(QStringLiteral("SELECT info1, password1 FROM tessary WHERE c1 = 9999")),
             (Rows{{"entry 09999", "pw,09999"}}));
    // The list shows every entry, not just a first page.
    QCOMPARE(w->Listbox1->ListCount(), 10000);
    // Zero padding makes text order equal number order, so entry 00000 is listed first.
    QCOMPARE(w->Listbox1->Cell(0, 1), QStringLiteral("entry 00000"));
    QCOMPARE(w->TNOE->Text(), QStringLiteral("10000"));
}

// Defines main for this test class; the .moc include supplies the Qt meta-object code the Q_OBJECT
// class needs.
TESSARY_TEST_MAIN(CsvFilesTest)
#include "tst_csvfiles.moc"
