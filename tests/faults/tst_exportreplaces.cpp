// A CSV export never destroys the file it replaces: on a full disk the earlier file stays whole, a
// kill at any moment leaves either the earlier file or the whole new one under the chosen name, and
// what ends up there is always a new file of the user's own that only they can read.
#include "FaultFixture.h"
#include "app/Module1.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "support/TestCase.h"

#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ExportQuestion =
    QStringLiteral("This will create a CSV file\nLIST OF ALL PASSWORDS\n\nIs that what you want to do?");
const QByteArray Exported = "old a,5,6,7,8\nold b,1,2,3,4\n";

QStringList everything(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

Orvalis *mainWindow() {
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    main->TabPanel1->setCurrentIndex(0);
    return main;
}

// The toolbar's Export, agreed to, onto `path`.
void exportTo(testing::Harness &h, const QString &path) {
    Orvalis *main = mainWindow();
    h.answer(true);
    h.choose(path);
    main->MainToolbar1->Click(main->MainToolbar1->ExportCSVButton);
}

struct stat statOf(const QString &path, bool follow = true) {
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if ((follow ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info)) != 0)
        info.st_ino = 0;
    return info;
}

enum Moment { Appears, HalfWritten, Complete, Ended };

} // namespace

class ExportReplacesTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void fullDiskKeepsTheEarlierFile();
    void killedExportLeavesTheEarlierOrTheWholeFile_data();
    void killedExportLeavesTheEarlierOrTheWholeFile();
    void exportNeverWritesIntoAFileThatIsThere_data();
    void exportNeverWritesIntoAFileThatIsThere();

private:
    void useLargeDatabase();
    QString actor() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/backup_actor"); }

    QTemporaryDir m_runtime;
    QTemporaryDir m_made;
    QByteArray m_largeExport;
};

void ExportReplacesTest::fullDiskKeepsTheEarlierFile() {
    h->createDatabase();
    // About 300 KB of export, more than the disk has room for.
    h->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                           "INSERT INTO tessary (info1, website1, username1, password1, dateentered1) "
                           "SELECT 'entry ' || i, 'site.example', 'me', hex(randomblob(500)), 'today' FROM n"));
    faults::SmallDisk disk(h->desktop(), 1024 * 1024);
    if (!disk.mounted())
        QSKIP("cannot mount a tmpfs here (needs root)");
    const QString path = QDir(h->desktop()).filePath(QStringLiteral("Tessary.csv"));
    QByteArray earlier;
    for (int i = 0; i < 1000; ++i)
        earlier += "earlier,export.example,me,password " + QByteArray::number(i) + ",1 Jan 2020\n";
    QVERIFY(faults::writeFile(path, earlier));
    const QString filler = QDir(h->desktop()).filePath(QStringLiteral("filler"));
    QVERIFY(faults::fillUp(filler));

    exportTo(*h, path);

    QCOMPARE(h->takeMessages(),
             (QStringList{ExportQuestion, "The file could not be written - nothing was exported\n\nNo space left on "
                                          "device"}));
    QVERIFY2(faults::readFile(path) == earlier, "the earlier export was not kept whole");
    QCOMPARE(everything(h->desktop()), (QStringList{"filler", "Tessary.csv"}));

    // With room again, the same export goes through.
    QVERIFY(QFile::remove(filler));
    exportTo(*h, path);
    QCOMPARE(h->takeMessages(), QStringList{ExportQuestion});
    QCOMPARE(faults::readFile(path).count('\n'), 300);
    QCOMPARE(testing::Harness::mode(path), 0600);
    QCOMPARE(everything(h->desktop()), QStringList{"Tessary.csv"});
}

// A password sheet whose export takes a while to write (about 32 MB), made once, and that export.
void ExportReplacesTest::useLargeDatabase() {
    const QString made = m_made.filePath(QStringLiteral("large.qdb"));
    h->createDatabase();
    if (!QFile::exists(made)) {
        h->exec(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, dateentered1) "
                               "VALUES ('old a', '5', '6', '7', '8')"));
        h->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                               "INSERT INTO tessary (info1, website1, username1, password1, dateentered1) "
                               "SELECT 'entry ' || i, 'site.example', 'me', hex(randomblob(4000)), 'today' FROM n"));
        QVERIFY(QFile::copy(h->databaseFile(), made));
        const QString path = m_made.filePath(QStringLiteral("large.csv"));
        h->choose(path);
        mainWindow()->CSVExport_Tab1();
        testing::Harness::closeAllWindows();
        m_largeExport = faults::readFile(path);
        QVERIFY(m_largeExport.size() > 30 * 1000 * 1000);
        return;
    }
    QVERIFY(QFile::remove(h->databaseFile()));
    QVERIFY(QFile::copy(made, h->databaseFile()));
}

void ExportReplacesTest::killedExportLeavesTheEarlierOrTheWholeFile_data() {
    QTest::addColumn<int>("moment");
    QTest::newRow("as the new file appears") << int(Appears);
    QTest::newRow("half-way through writing it") << int(HalfWritten);
    QTest::newRow("with every byte written") << int(Complete);
    QTest::newRow("after it ended") << int(Ended);
}

void ExportReplacesTest::killedExportLeavesTheEarlierOrTheWholeFile() {
    QFETCH(int, moment);
    useLargeDatabase();
    const QString path = QDir(h->desktop()).filePath(QStringLiteral("Tessary.csv"));
    const QByteArray earlier = "an earlier export\n";
    const qint64 full = m_largeExport.size();
    // A machine busy enough may let the whole export through between two looks at it: then it is
    // run again, up to five times.
    for (int attempt = 1;; ++attempt) {
        for (const QString &name : everything(h->desktop()))
            QVERIFY(QFile::remove(QDir(h->desktop()).filePath(name)));
        QVERIFY(faults::writeFile(path, earlier));
        const struct stat before = statOf(path);

        QProcess program;
        program.setProcessEnvironment(faults::programEnvironment(*h, m_runtime.path()));
        program.start(actor(), {QStringLiteral("export"), path});
        QVERIFY(program.waitForStarted());
        // How far the new text has got, wherever it is written: under a name on the Desktop, or in
        // a file without a name there that the export holds open; -1 while it has not started.
        const QDir held(QStringLiteral("/proc/%1/fd").arg(program.processId()));
        const QByteArray desktop = QFile::encodeName(h->desktop()) + '/';
        const auto written = [&]() -> qint64 {
            for (const QString &name : everything(h->desktop())) {
                if (name != u"Tessary.csv" && name.contains(QLatin1String("Tessary.csv")))
                    return QFileInfo(QDir(h->desktop()).filePath(name)).size();
            }
            for (const QString &fd : held.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                char target[PATH_MAX];
                const ssize_t length =
                    ::readlink(QFile::encodeName(held.filePath(fd)).constData(), target, sizeof target);
                if (length > 0 && QByteArray(target, length).startsWith(desktop))
                    return statOf(held.filePath(fd)).st_size;
            }
            const struct stat now = statOf(path);
            if (now.st_ino != before.st_ino || now.st_size != before.st_size)
                return now.st_size;
            return -1;
        };
        if (moment == Ended) {
            QVERIFY(program.waitForFinished(120000));
            break;
        }
        QElapsedTimer clock;
        clock.start();
        const qint64 goal = moment == Appears ? 0 : moment == HalfWritten ? full / 2 : full;
        bool ended = false;
        while (written() < goal && !(ended = program.waitForFinished(0)) && clock.elapsed() < 120000)
            QThread::usleep(100);
        if (!ended) {
            program.kill(); // SIGKILL
            QVERIFY(program.waitForFinished(30000));
            ended = program.exitStatus() == QProcess::NormalExit;
        }
        if (moment == Complete || !ended)
            break;
        QVERIFY2(attempt < 5, "the export ended every time before it was killed");
    }

    const QByteArray now = faults::readFile(path);
    QVERIFY2(
        now == earlier || now == m_largeExport,
        qPrintable(QStringLiteral("the file holds %1 bytes: neither the earlier nor the new export").arg(now.size())));
    if (moment == Ended || now == m_largeExport) {
        QCOMPARE(now, m_largeExport);
        QCOMPARE(testing::Harness::mode(path), 0600);
    }
    // No copy of the passwords is left beside it, but for the instant between naming the whole new
    // file and renaming it over the earlier one.
    for (const QString &name : everything(h->desktop())) {
        if (name != u"Tessary.csv")
            QVERIFY2(faults::readFile(QDir(h->desktop()).filePath(name)) == m_largeExport,
                     qPrintable(name + QStringLiteral(" was left beside the export")));
    }
    if (moment == Ended)
        QCOMPARE(everything(h->desktop()), QStringList{"Tessary.csv"});
}

void ExportReplacesTest::exportNeverWritesIntoAFileThatIsThere_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file of another account that anyone may write") << "theirs";
    QTest::newRow("a link to a file of another account") << "linkToTheirs";
    QTest::newRow("a link to a file of the user's elsewhere") << "linkToMine";
    QTest::newRow("a link that leads nowhere yet") << "dangling";
    QTest::newRow("a second name of a file of the user's") << "hardLink";
}

// The name (or the file a link at the name leads to) gets a new file of the user's, 0600; the file
// that was there keeps its bytes, owner and mode wherever else it is still reached.
void ExportReplacesTest::exportNeverWritesIntoAFileThatIsThere() {
    QFETCH(QString, kind);
    h->createDatabase();
    h->exec(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, dateentered1) "
                           "VALUES ('old b', '1', '2', '3', '4'), ('old a', '5', '6', '7', '8')"));
    const QString path = QDir(h->desktop()).filePath(QStringLiteral("Tessary.csv"));
    const QString elsewhere = h->home() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QByteArray earlier = "their own words\n";
    QString real = path; // the file the export replaces
    QString link;        // what the link at the name holds, if one is there
    if (kind == u"theirs") {
        QVERIFY(faults::writeFile(path, earlier));
    } else if (kind == u"linkToTheirs" || kind == u"linkToMine") {
        real = elsewhere + (kind == u"linkToTheirs" ? QStringLiteral("/theirs.csv") : QStringLiteral("/mine.csv"));
        QVERIFY(faults::writeFile(real, earlier));
        link = kind == u"linkToTheirs" ? QStringLiteral("../elsewhere/theirs.csv") : real;
    } else if (kind == u"dangling") {
        real = elsewhere + QStringLiteral("/new.csv");
        link = real;
    } else {
        QVERIFY(faults::writeFile(elsewhere + QStringLiteral("/notes.txt"), earlier));
        QCOMPARE(::link(QFile::encodeName(elsewhere + QStringLiteral("/notes.txt")).constData(),
                        QFile::encodeName(path).constData()),
                 0);
    }
    if (kind.contains(u"heirs")) {
        QCOMPARE(::chown(QFile::encodeName(real).constData(), 65534, 65534), 0); // nobody
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0666), 0);
    } else if (kind == u"linkToMine") {
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0644), 0);
    }
    if (!link.isEmpty())
        QVERIFY(QFile::link(link, path));
    // The file that was there, held open to see what becomes of it.
    QFile old(real);
    const bool existed = old.open(QIODevice::ReadOnly);
    struct stat oldInfo {};
    if (existed)
        QCOMPARE(::fstat(old.handle(), &oldInfo), 0);
    const QStringList elsewhereBefore = everything(elsewhere);

    exportTo(*h, path);

    QCOMPARE(h->takeMessages(), QStringList{ExportQuestion});
    const struct stat name = statOf(path, false);
    QCOMPARE(S_ISLNK(name.st_mode), !link.isEmpty());
    if (!link.isEmpty())
        QCOMPARE(QFile::encodeName(QFile::symLinkTarget(path)), QFile::encodeName(QFileInfo(real).absoluteFilePath()));
    const struct stat now = statOf(real, false);
    QVERIFY(S_ISREG(now.st_mode));
    QCOMPARE(now.st_uid, ::geteuid());
    QCOMPARE(int(now.st_mode & 07777), 0600);
    QCOMPARE(faults::readFile(real), Exported);
    if (existed) {
        QVERIFY2(now.st_ino != oldInfo.st_ino, "the export wrote into the file that was there");
        struct stat after {};
        QCOMPARE(::fstat(old.handle(), &after), 0);
        QCOMPARE(after.st_uid, oldInfo.st_uid);
        QCOMPARE(after.st_mode, oldInfo.st_mode);
        QVERIFY(old.seek(0));
        QCOMPARE(old.readAll(), earlier);
    }
    if (kind == u"hardLink")
        QCOMPARE(faults::readFile(elsewhere + QStringLiteral("/notes.txt")), earlier);
    // Nothing written on the side is left.
    QCOMPARE(everything(h->desktop()), QStringList{"Tessary.csv"});
    QStringList elsewhereAfter = elsewhereBefore;
    if (kind == u"dangling")
        elsewhereAfter << QStringLiteral("new.csv");
    QCOMPARE(everything(elsewhere), elsewhereAfter);
}

TESSARY_TEST_MAIN(ExportReplacesTest)
#include "tst_exportreplaces.moc"
