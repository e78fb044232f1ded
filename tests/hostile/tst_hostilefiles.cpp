// Names that lead to something other than a file: the import must neither wait nor read without end.
#include "HostileFixture.h"
#include "platform/PrivateFile.h"
#include "support/TestCase.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hostile;

// Checks two things: that the CSV import turns down paths that don't lead to a regular file within
// its size limit, and that PrivateFile::ReadRegular keeps to a byte limit. Each import case stores
// one entry and opens the main window. The harness is set to agree to the import's question and to
// pick the prepared path, and then the toolbar's Import is clicked. The test expects a refusal
// message, and the stored table and the list must stay as they were. The ReadRegular cases read a
// prepared file, folder or missing name, and compare the result, the buffer and the error text.
class HostileFilesTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void importReadsOnlyFiles_data();
    void importReadsOnlyFiles();
    void readingKeepsToItsLimit_data();
    void readingKeepsToItsLimit();
};

void HostileFilesTest::importReadsOnlyFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString unreadable = QStringLiteral("The file could not be read - nothing was imported");
    QTest::newRow("a FIFO nobody writes to") << "fifo" << unreadable;
    QTest::newRow("a FIFO whose writer sends nothing") << "fifoWithWriter" << unreadable;
    QTest::newRow("a link to a FIFO") << "fifoLink" << unreadable;
    QTest::newRow("a link to /dev/zero") << "zeroLink" << unreadable;
    QTest::newRow("/dev/null") << "null" << unreadable;
    QTest::newRow("a file of 256 MB and a byte")
        << "large"
        << "The file is too large to import - nothing was imported\n\nTessary imports files of up to 256 MB";
}

void HostileFilesTest::importReadsOnlyFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    h->createDatabase();
    store(*h, 0, {{"kept", "a", "b", "c", "d"}});
    const Rows before = stored(*h, 0);
    Orvalis *main = openMainWindow(0);
    const QDir desktop(h->desktop());
    QString path = desktop.filePath(QStringLiteral("sheet.csv"));
    const QString fifo = desktop.filePath(QStringLiteral("fifo"));
    int writer = -1;
    // All three FIFO kinds share one FIFO on the desktop; fifoLink reaches it through sheet.csv.
    if (kind.startsWith(u"fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (kind == u"fifo") {
        path = fifo;
    } else if (kind == u"fifoWithWriter") {
        path = fifo;
        // Opening with O_RDWR doesn't block waiting for a reader, and the open write end means a
        // read sees no end of file.
        writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR); // a writer that never writes
        QVERIFY(writer >= 0);
    } else if (kind == u"fifoLink") {
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == u"zeroLink") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"null") {
        path = QStringLiteral("/dev/null");
    } else {
        QFile file(path); // sparse: costs no disk
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 256 << 20 is 268435456 bytes; the extra byte puts the file one byte over the 256 MB
        // named in the message.
        QVERIFY(file.resize((qint64(256) << 20) + 1));
    }

    // The old import waited here for good or read until memory ran out: the alarm ends the test.
    ::alarm(60);
    h->answer(true);
    h->choose(path);
    // The import runs inside this Click. If it has not returned within the 60 s set above, the
    // default action of SIGALRM ends the test process.
    main->MainToolbar1->Click(main->MainToolbar1->ImportCSVButton);
    ::alarm(0);
    // The writer is closed only after the import, so the FIFO had a writer the whole time.
    if (writer >= 0)
        ::close(writer);

    const QStringList messages = h->takeMessages();
    // There are exactly two messages: the question, then the refusal from the row's data.
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages[0].startsWith(QLatin1String("This will import a CSV file")));
    QCOMPARE(messages[1], message);
    QCOMPARE(stored(*h, 0), before);
    QCOMPARE(listed(main->Listbox1), (Rows{{"kept", "a", "b", "c", "d"}}));
}

void HostileFilesTest::readingKeepsToItsLimit_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("up to the limit") << "ten" << int(platform::PrivateFile::ReadResult::Read)
                                     << QByteArray("0123456789");
    QTest::newRow("a byte over it") << "eleven" << int(platform::PrivateFile::ReadResult::TooLarge) << QByteArray();
    QTest::newRow("empty") << "empty" << int(platform::PrivateFile::ReadResult::Read) << QByteArray();
    QTest::newRow("a file that reports no size")
        << "/proc/self/stat" << int(platform::PrivateFile::ReadResult::Read) << QByteArray();
    QTest::newRow("a folder") << "." << int(platform::PrivateFile::ReadResult::NotRegular) << QByteArray();
    QTest::newRow("missing") << "missing" << int(platform::PrivateFile::ReadResult::Failed) << QByteArray();
}

void HostileFilesTest::readingKeepsToItsLimit() {
    QFETCH(QString, path);
    QFETCH(int, result);
    QFETCH(QByteArray, bytes);
    const QDir desktop(h->desktop());
    writeFile(desktop.filePath(QStringLiteral("ten")), "0123456789");
    writeFile(desktop.filePath(QStringLiteral("eleven")), "0123456789A");
    writeFile(desktop.filePath(QStringLiteral("empty")), QByteArray());

    // The sentinel shows whether ReadRegular wrote the buffer when it returned anything but Read.
    QByteArray read("untouched");
    QString error;
    // Desktop files get a limit of 10, so "ten" (10 bytes) is read and "eleven" (11 bytes) is too
    // large. /proc/self/stat gets 4096. QDir::filePath returns an absolute path unchanged.
    const auto got =
        platform::PrivateFile::ReadRegular(desktop.filePath(path), path.startsWith(u'/') ? 4096 : 10, &read, &error);

    QCOMPARE(int(got), result);
    if (path.startsWith(u'/')) {
        // Its size says 0, yet it holds a line that ends in a line break.
        QVERIFY(read.endsWith('\n'));
    } else if (got == platform::PrivateFile::ReadResult::Read) {
        QCOMPARE(read, bytes);
    } else {
        QCOMPARE(read, QByteArray("untouched"));
    }
    // The error text is filled exactly when the result is Failed; Read, TooLarge and NotRegular
    // leave it empty.
    QCOMPARE(error.isEmpty(), got != platform::PrivateFile::ReadResult::Failed);
}

TESSARY_TEST_MAIN(HostileFilesTest)
#include "tst_hostilefiles.moc"
