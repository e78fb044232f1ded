// Whatever the umask, every path that writes the database, a backup, an export or the preferences
// leaves their folders readable by their owner only (0700) and each of those files 0600, and every
// folder the program makes, parents included, is 0700; every start closes what an older version or
// a copy left open to others, but only on the user's own folders and files of the kind expected,
// and refuses a data folder or database that is another account's or of another kind without
// touching it; the preferences write never writes through a link put in its place.
#include "FaultFixture.h"
#include "access/LoginForm.h"
#include "access/w_MasterPassword.h"
#include "app/App.h"
#include "app/Module1.h"
#include "editors/EntryEditor.h"
#include "editors/w_edit_tab0.h"
#include "editors/w_insert_tab0.h"
#include "maintenance/Restore.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Listbox.h"
#include "store/EntriesDatabase.h"
#include "support/TestCase.h"

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTabWidget>

#include <sys/stat.h>
#include <unistd.h>

// FileModesTest drives the app in-process through the harness h, which it gets from
// testing::TestCase, and reads modes with testing::Harness::mode. Each data-driven slot takes its
// rows from the matching _data slot.
class FileModesTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyWriteLeavesOwnerOnlyFiles_data();
    void everyWriteLeavesOwnerOnlyFiles();
    void preferencesWritesAreOwnerOnly_data();
    void preferencesWritesAreOwnerOnly();
    void startClosesWhatOthersCouldOpen_data();
    void startClosesWhatOthersCouldOpen();
    void preferencesWriteNeverFollowsALink_data();
    void preferencesWriteNeverFollowsALink();
    void firstRunMakesEveryFolderPrivate();
    void othersOrWrongKindIsLeftUntouched_data();
    void othersOrWrongKindIsLeftUntouched();

private:
    // Holds the umask that was in force before the tests so cleanupTestCase can put it back; it
    // stays 0 until initTestCase runs.
    mode_t m_umask = 0;
};

void FileModesTest::initTestCase() {
    // Nothing is left to a strict umask: whatever is created must be made private on purpose.
    m_umask = ::umask(0);
}

void FileModesTest::cleanupTestCase() {
    ::umask(m_umask);
}

void FileModesTest::everyWriteLeavesOwnerOnlyFiles_data() {
    // One row per write path. The row name is also the string that everyWriteLeavesOwnerOnlyFiles
    // compares to choose its branch.
    QTest::addColumn<QString>("path");
    for (const char *path :
         {"first run", "save", "update", "delete", "import", "master password", "backup", "restore", "export"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void FileModesTest::everyWriteLeavesOwnerOnlyFiles() {
    QFETCH(QString, path);
    // Every row begins with a first run, which creates the data folder, database and preferences
    // before the chosen path writes anything.
    App::Instance()->Event_Open(); // the first run
    QVERIFY(QFile::exists(h->databaseFile()));
    // Opens the database object that the later steps read and write. The sample entries added next
    // give save, update, delete and export rows to act on.
    Module1::Db = EntriesDatabase::NewDatabaseObject();
    faults::addSampleEntries(*h);
    // These preference values give the preferences write something to carry into the file whose
    // mode is checked at the end.
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    main->TabPanel1->setCurrentIndex(0);
    platform::Listbox *list = main->Listbox1;
    // Collects only backup and export files, which are checked for 0600 at the end. The database
    // and preferences are checked in every row.
    QStringList written; // backups and exports

    if (path == u"save" || path == u"update") {
        EntryEditor *editor = nullptr;
        if (path == u"save") {
            main->MainToolbar1->Click(main->MainToolbar1->InsertButton);
            editor = platform::OpenInstance<w_insert_tab0>();
        } else {
            // Selects the first row so that Edit has an entry to open in the editor.
            list->SetListIndex(0);
            main->MainToolbar1->Click(main->MainToolbar1->EditButton);
            editor = platform::OpenInstance<w_edit_tab0>();
        }
        QVERIFY(editor);
        editor->TextField1->setText(QStringLiteral("Written"));
        editor->PushButton1->click();
        // Exactly one matching row proves the editor's write reached the database before the
        // file's mode is checked.
        QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary WHERE info1 = 'Written'")),
                 QList<QStringList>{{"1"}});
    } else if (path == u"delete") {
        list->SetListIndex(0);
        // Answers yes to the confirmation that the delete asks for. Afterwards exactly one message
        // is taken and the table holds 2 rows.
        h->answer(true);
        main->MainToolbar1->Click(main->MainToolbar1->DeleteButton);
        QCOMPARE(h->takeMessages().size(), 1);
        QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary")), QList<QStringList>{{"2"}});
    } else if (path == u"import") {
        // The CSV is written to the harness desktop; h->choose makes it the file that the import's
        // file dialog returns.
        const QString csv = QDir(h->desktop()).filePath(QStringLiteral("in.csv"));
        QVERIFY(faults::writeFile(csv, "A,a.example,me,pw,today\nB,b.example,me,pw,today\n"));
        h->choose(csv);
        main->CSVImport_Tab1();
        // After the import the table holds exactly the two lines of the CSV.
        QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary")), QList<QStringList>{{"2"}});
    } else if (path == u"master password") {
        // Loads the stored verifier into Module1::MasterPassword so the change window has
        // something to check the current password against.
        Module1::MasterPassword = h->query(QStringLiteral("SELECT mainpwd FROM pass"))[0][0];
        auto *window = platform::ImplicitInstance<w_MasterPassword>();
        // Enters the default password, then the new one twice; each button press moves the window
        // on one step.
        window->TextField1->setText(EntriesDatabase::DefaultMasterPassword());
        window->PushButton1->click();
        window->TextField2->setText(QStringLiteral("another"));
        window->PushButton2->click();
        window->TextField3->setText(QStringLiteral("another"));
        window->PushButton4->click();
        QCOMPARE(h->takeMessages(), QStringList{"OK...Master Password changed.\nOn next login use your new password"});
    } else if (path == u"backup" || path == u"restore") {
        // A single backup must produce one message and exactly one TSYBackup-*.qdb file on the
        // desktop.
        main->BackupDatabase();
        QCOMPARE(h->takeMessages().size(), 1);
        const QStringList backups = QDir(h->desktop()).entryList({QStringLiteral("TSYBackup-*.qdb")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        const QString backup = QDir(h->desktop()).filePath(backups[0]);
        if (path == u"backup") {
            written << backup;
        } else {
            // A copy that anyone may read is restored: the database is private all the same.
            QVERIFY(::chmod(QFile::encodeName(backup).constData(), 0644) == 0);
            // h->choose picks the backup as the file to restore and h->answer confirms the
            // restore. The restore must then show two messages and ask to quit once, with code 0.
            h->choose(backup);
            h->answer(true);
            RestoreDatabase();
            QCOMPARE(h->takeMessages().size(), 2);
            QCOMPARE(h->quitCodes, QList<int>{0});
        }
    } else if (path == u"export") {
        // A new file, and one already there that anyone could read.
        const QString fresh = QDir(h->desktop()).filePath(QStringLiteral("Tessary.csv"));
        const QString existing = QDir(h->desktop()).filePath(QStringLiteral("old.csv"));
        QVERIFY(faults::writeFile(existing, "old"));
        QVERIFY(::chmod(QFile::encodeName(existing).constData(), 0644) == 0);
        // The export runs twice, once to each target. Each target must then hold sample data,
        // whether the file is new or was already there with mode 0644.
        for (const QString &target : {fresh, existing}) {
            h->choose(target);
            main->CSVExport_Tab1();
            QVERIFY(faults::readFile(target).contains("bank.example"));
        }
        written = QStringList{fresh, existing};
    }

    // These checks hold for every row: the folders are 0700, the files are 0600, and the data
    // folder holds nothing but TSY.qdb, so any leftover journal or hidden temporary file would
    // fail the test here.
    QCOMPARE(testing::Harness::mode(h->dataFolder()), 0700);
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"TSY.qdb"});
    QCOMPARE(testing::Harness::mode(h->databaseFile()), 0600);
    QCOMPARE(testing::Harness::mode(QFileInfo(h->prefsFile()).path()), 0700);
    QCOMPARE(testing::Harness::mode(h->prefsFile()), 0600);
    for (const QString &file : written)
        QVERIFY2(testing::Harness::mode(file) == 0600, qPrintable(file));
}

namespace {

// Returns chmod's own result, 0 on success and -1 on failure, which the callers compare with 0.
int chmodTo(const QString &path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

// When the path's mode, owner or links last changed, to the nanosecond.
qint64 changedAt(const QString &path) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Folds seconds and nanoseconds into one number, or gives -1 when stat fails. stat follows
    // links, so this is the ctime of the target. Two equal readings mean nothing changed the
    // path's mode, owner or links in between.
    return qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

bool isSymLink(const QString &path) {
    struct stat info;
    // lstat, unlike stat, looks at the link itself rather than what it leads to, so a link left at
    // the path is seen.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

void FileModesTest::preferencesWritesAreOwnerOnly_data() {
    // The three ways the program writes the preferences file, each exercised as its own row.
    QTest::addColumn<QString>("writer");
    for (const char *writer : {"login window Quit", "main window close", "toolbar Quit"})
        QTest::newRow(writer) << QString::fromLatin1(writer);
}

// Each writer replaces a file that an older version left open to everyone.
void FileModesTest::preferencesWritesAreOwnerOnly() {
    QFETCH(QString, writer);
    App::Instance()->Event_Open();
    Module1::Db = EntriesDatabase::NewDatabaseObject();
    const QString folder = QFileInfo(h->prefsFile()).path();
    // A folder at 0777 and a file at 0666 stand for what an earlier install left behind. The
    // writer must leave them at 0700 and 0600.
    QCOMPARE(chmodTo(folder, 0777), 0);
    QCOMPARE(chmodTo(h->prefsFile(), 0666), 0);
    // With the value 0 the file must begin "0\n", which proves this writer really rewrote the
    // file.
    Module1::PrefsTipsTicked = 0; // written as held by every writer

    if (writer == u"login window Quit") {
        platform::ImplicitInstance<LoginForm>()->PushButton2->click();
    } else {
        Orvalis *main = platform::ImplicitInstance<Orvalis>();
        if (writer == u"main window close")
            main->Close();
        else
            main->MainToolbar1->Click(main->MainToolbar1->QuitButton);
    }

    QVERIFY(faults::readFile(h->prefsFile()).startsWith("0\n"));
    QCOMPARE(testing::Harness::mode(folder), 0700);
    QCOMPARE(testing::Harness::mode(h->prefsFile()), 0600);
    // Only prefs.txt may remain, so no temporary file from the replacement is left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"prefs.txt"});
}

void FileModesTest::startClosesWhatOthersCouldOpen_data() {
    // The first three columns are the modes set before the second start; the last three are the
    // modes expected after it.
    QTest::addColumn<int>("dataFolder");
    QTest::addColumn<int>("prefsFolder");
    QTest::addColumn<int>("database");
    QTest::addColumn<int>("dataFolderAfter");
    QTest::addColumn<int>("prefsFolderAfter");
    QTest::addColumn<int>("databaseAfter");
    QTest::newRow("open to everyone") << 0777 << 0777 << 0666 << 0700 << 0700 << 0600;
    QTest::newRow("readable by all") << 0755 << 0755 << 0644 << 0700 << 0700 << 0600;
    QTest::newRow("group only") << 0770 << 0750 << 0640 << 0700 << 0700 << 0600;
    QTest::newRow("others only") << 0701 << 0711 << 0604 << 0700 << 0700 << 0600;
    // Set-group-ID and sticky bits are stripped along with the group and others bits, which leaves
    // 0700.
    QTest::newRow("set-group-ID and sticky") << 02775 << 01777 << 0664 << 0700 << 0700 << 0600;
    QTest::newRow("private already") << 0700 << 0700 << 0600 << 0700 << 0700 << 0600;
    // Modes already tighter than 0700/0600 stay exactly as they are, because the start only ever
    // removes bits.
    QTest::newRow("tighter than needed") << 0500 << 0300 << 0400 << 0500 << 0300 << 0400;
    // For example 0555 becomes 0500: the group and others bits go, while the owner's r-x stays and
    // no write bit is added.
    QTest::newRow("read-only for all: never loosened") << 0555 << 0555 << 0444 << 0500 << 0500 << 0400;
}

// A second start finds modes an older version, a copy or a loose umask left; it takes from them
// whatever lets others in, never adds a permission, and leaves alone what is private already.
void FileModesTest::startClosesWhatOthersCouldOpen() {
    QFETCH(int, dataFolder);
    QFETCH(int, prefsFolder);
    QFETCH(int, database);
    QFETCH(int, dataFolderAfter);
    QFETCH(int, prefsFolderAfter);
    QFETCH(int, databaseAfter);
    App::Instance()->Event_Open();
    // Releases the first start's database object before the modes are changed and the app starts a
    // second time.
    Module1::Db.reset();
    // The database bytes are kept so the end of the test can show that tightening modes never
    // changed the contents.
    const QByteArray entries = faults::readFile(h->databaseFile());
    const QString prefsFolderPath = QFileInfo(h->prefsFile()).path();
    // The order here is database, data folder, then preferences folder. The after list built later
    // must use the same order.
    const QList<QPair<QString, int>> set = {
        {h->databaseFile(), database}, {h->dataFolder(), dataFolder}, {prefsFolderPath, prefsFolder}};
    QList<qint64> before;
    for (const auto &[path, mode] : set) {
        QCOMPARE(chmodTo(path, mode), 0);
        // Each ctime is read after the test's own chmod, so only changes made by the second start
        // can show up.
        before << changedAt(path);
    }

    App::Instance()->Event_Open();

    QCOMPARE(testing::Harness::mode(h->dataFolder()), dataFolderAfter);
    QCOMPARE(testing::Harness::mode(prefsFolderPath), prefsFolderAfter);
    QCOMPARE(testing::Harness::mode(h->databaseFile()), databaseAfter);
    const QList<int> after = {databaseAfter, dataFolderAfter, prefsFolderAfter};
    // Where the mode set equals the mode expected, the start must not touch the path at all. In
    // the "private already" row all three ctimes must stay the same; in the "read-only for all"
    // row all three change, so none of them is checked.
    for (int i = 0; i < set.size(); ++i) {
        if (set[i].second == after[i])
            QVERIFY2(changedAt(set[i].first) == before[i], qPrintable(set[i].first + " was touched"));
    }
    QCOMPARE(faults::readFile(h->databaseFile()), entries);
}

void FileModesTest::preferencesWriteNeverFollowsALink_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("writer");
    // The link points at the database, at a file of the user's, or at a path that does not exist
    // yet. The preferences are then written either by Quit or by a fresh start.
    QTest::newRow("the database, then Quit") << "database"
                                             << "quit";
    QTest::newRow("a file of the user's, then Quit") << "user file"
                                                     << "quit";
    QTest::newRow("a file not there yet, then a start") << "missing file"
                                                        << "start";
}

// Someone who could reach the preferences folder replaced prefs.txt by a link: the next write
// replaces the link itself and leaves whatever it points to as it was.
void FileModesTest::preferencesWriteNeverFollowsALink() {
    QFETCH(QString, target);
    QFETCH(QString, writer);
    App::Instance()->Event_Open();
    Module1::Db.reset();
    // When no other target applies, the link points at the database file.
    QString linkTo = h->databaseFile();
    if (target == u"user file") {
        linkTo = QDir(h->desktop()).filePath(QStringLiteral("notes.txt"));
        QVERIFY(faults::writeFile(linkTo, "mine\n"));
    } else if (target == u"missing file") {
        linkTo = QDir(h->desktop()).filePath(QStringLiteral("planted.txt"));
    }
    // The target's existence, bytes and mode are recorded before the write, so the end of the test
    // can show that the target was left exactly as it was.
    const bool existed = QFile::exists(linkTo);
    const QByteArray bytes = existed ? faults::readFile(linkTo) : QByteArray();
    const int mode = existed ? testing::Harness::mode(linkTo) : -1;
    QVERIFY(QFile::remove(h->prefsFile()));
    // Replaces the preferences file with a symlink to linkTo.
    QVERIFY(QFile::link(linkTo, h->prefsFile()));

    if (writer == u"quit")
        platform::ImplicitInstance<LoginForm>()->PushButton2->click();
    else
        App::Instance()->Event_Open();

    // After the write, the preferences path must be a real file again, not the link.
    QVERIFY(!isSymLink(h->prefsFile()));
    QCOMPARE(faults::readFile(h->prefsFile()), QByteArray("1\n1101\n634\n13\n"));
    QCOMPARE(testing::Harness::mode(h->prefsFile()), 0600);
    // A missing target must still be missing afterwards, so nothing was created through the link.
    QCOMPARE(QFile::exists(linkTo), existed);
    if (existed) {
        QCOMPARE(faults::readFile(linkTo), bytes);
        QCOMPARE(testing::Harness::mode(linkTo), mode);
    }
    if (target == u"database")
        QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM pass")), QList<QStringList>{{"1"}});
}

// The real program's first run in a home without ~/.local, under umask 000 (inherited): every
// folder it makes on the way is its user's alone, and so is every file.
void FileModesTest::firstRunMakesEveryFolderPrivate() {
    // Removing ~/.local forces the program to create .local, share and every folder below them
    // itself.
    const QString local = h->home() + QStringLiteral("/.local");
    QVERIFY(QDir(local).removeRecursively());
    QTemporaryDir runtime;
    QProcess program;
    // The environment points the program at the test's home and at the temporary runtime folder.
    program.setProcessEnvironment(faults::programEnvironment(*h, runtime.path()));
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary"), QStringList());
    QVERIFY(program.waitForStarted());
    const QString share = local + QStringLiteral("/share");
    // Its login window is next once it holds its lock and the new database is in place.
    QTRY_VERIFY_WITH_TIMEOUT(
        faults::isLocked(share + QStringLiteral("/Tessary.lock")) && QFile::exists(h->databaseFile()), 60000);
    // Kills the program, then waits for it to end so that the modes are read from a settled file
    // system.
    program.kill();
    program.waitForFinished();

    for (const QString &folder : {local, share, h->dataFolder(), QFileInfo(h->prefsFile()).path()})
        QVERIFY2(testing::Harness::mode(folder) == 0700,
                 qPrintable(QStringLiteral("%1 is %2").arg(folder).arg(testing::Harness::mode(folder), 0, 8)));
    for (const QString &file : {share + QStringLiteral("/Tessary.lock"), h->databaseFile(), h->prefsFile()})
        QVERIFY2(testing::Harness::mode(file) == 0600,
                 qPrintable(QStringLiteral("%1 is %2").arg(file).arg(testing::Harness::mode(file), 0, 8)));
}

namespace {

// An owner and group different from the test's own, used to stand for another account. Giving a
// path to them needs root.
const uid_t Nobody = 65534;

bool giveToNobody(const QString &path) {
    // lchown changes the owner of a link itself rather than its target, and follows any links in
    // the earlier parts of the path.
    return ::lchown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
}

// A path as it stands, its link (if it is one) and what it leads to: kind, mode, owner, when its
// mode or owner last changed, and its bytes when it is a file.
QString standing(const QString &path) {
    // standing gathers the path's state into one string, so a single string comparison before and
    // after the start shows whether anything changed.
    QString line;
    struct stat info;
    // When the path is a link, the link's own ctime is recorded as well as the target's.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        line = QStringLiteral("link changed %1.%2; ").arg(info.st_ctim.tv_sec).arg(info.st_ctim.tv_nsec);
    // stat follows the link; a path that is missing or dangling reads as "nothing".
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return line + QStringLiteral("nothing");
    line += QStringLiteral("mode %1 owner %2 changed %3.%4")
                .arg(info.st_mode, 0, 8)
                .arg(info.st_uid)
                .arg(info.st_ctim.tv_sec)
                .arg(info.st_ctim.tv_nsec);
    // Only regular files have their bytes read, so a FIFO is never opened and the check cannot
    // block on it.
    if (S_ISREG(info.st_mode))
        line += u' ' + QString::fromLatin1(faults::readFile(path).toHex());
    return line;
}

} // namespace

void FileModesTest::othersOrWrongKindIsLeftUntouched_data() {
    QTest::addColumn<QString>("setting");
    // The message the start must show and stop on, or an empty string when the start must go on.
    QTest::addColumn<QString>("message"); // "" when the start goes on
    const QString dataFolderTaken = QStringLiteral("Tessary's data folder belongs to another account:\n<data folder>");
    QTest::newRow("data folder: a link to another account's open folder") << "link to theirs" << dataFolderTaken;
    QTest::newRow("data folder: another account's open folder") << "theirs" << dataFolderTaken;
    const QString notAFolder = QStringLiteral("Tessary's data folder is not a folder:\n<data folder>");
    QTest::newRow("data folder: a plain file of the user's") << "file" << notAFolder;
    QTest::newRow("data folder: a FIFO") << "fifo" << notAFolder;
    QTest::newRow("database: a folder") << "database folder"
                                        << QStringLiteral("Tessary's database is not a file:\n<database>");
    QTest::newRow("database: another account's open file")
        << "their database" << QStringLiteral("Tessary's database belongs to another account:\n<database>");
    QTest::newRow("preferences folder: another account's open folder") << "their preferences" << QString();
    QTest::newRow("data folder: a link to a folder of the user's elsewhere") << "link to mine" << QString();
}

// What is not the user's own folder or file of the kind expected keeps its modes; where it is the
// data folder or the database, the start says so and ends without touching it.
void FileModesTest::othersOrWrongKindIsLeftUntouched() {
    QFETCH(QString, setting);
    QFETCH(QString, message);
    // Every row whose setting contains "their" needs chown to another account, which only root can
    // do, so these rows are skipped otherwise.
    if (setting.contains(QStringLiteral("their")) && ::geteuid() != 0)
        QSKIP("giving a file to another account needs root");
    App::Instance()->Event_Open();
    Module1::Db.reset();
    faults::addSampleEntries(*h);
    const QString elsewhere = h->home() + QStringLiteral("/elsewhere");
    const QString prefsFolder = QFileInfo(h->prefsFile()).path();
    // The three paths whose standing is compared before and after the start.
    QStringList watched{h->dataFolder(), h->databaseFile(), prefsFolder};

    if (setting == u"link to theirs" || setting == u"link to mine") {
        // Moves the real data folder to elsewhere and puts a link to it where the data folder was.
        QVERIFY(QFile::rename(h->dataFolder(), elsewhere));
        QVERIFY(QFile::link(elsewhere, h->dataFolder()));
        // The user's own target gets loose modes, which the start should tighten. The other
        // account's target gets 0777 and 0666, which must stay as they are.
        QCOMPARE(chmodTo(elsewhere, setting == u"link to mine" ? 0755 : 0777), 0);
        QCOMPARE(chmodTo(h->databaseFile(), setting == u"link to mine" ? 0644 : 0666), 0);
        if (setting == u"link to theirs")
            QVERIFY(giveToNobody(elsewhere) && giveToNobody(h->databaseFile()));
    } else if (setting == u"theirs") {
        QCOMPARE(chmodTo(h->dataFolder(), 0777), 0);
        QCOMPARE(chmodTo(h->databaseFile(), 0666), 0);
        QVERIFY(giveToNobody(h->dataFolder()) && giveToNobody(h->databaseFile()));
    } else if (setting == u"file") {
        QVERIFY(QDir(h->dataFolder()).removeRecursively());
        // A plain file of the user's now sits where the data folder should be.
        QVERIFY(faults::writeFile(h->dataFolder(), "my own notes\n"));
        QCOMPARE(chmodTo(h->dataFolder(), 0644), 0);
    } else if (setting == u"fifo") {
        QVERIFY(QDir(h->dataFolder()).removeRecursively());
        // A FIFO in place of the data folder: the start must refuse it without opening it.
        QCOMPARE(::mkfifo(QFile::encodeName(h->dataFolder()).constData(), 0644), 0);
    } else if (setting == u"database folder") {
        QVERIFY(QFile::remove(h->databaseFile()));
        QVERIFY(QDir().mkdir(h->databaseFile()));
        QCOMPARE(chmodTo(h->databaseFile(), 0755), 0);
    } else if (setting == u"their database") {
        QCOMPARE(chmodTo(h->databaseFile(), 0666), 0);
        QVERIFY(giveToNobody(h->databaseFile()));
    } else if (setting == u"their preferences") {
        QCOMPARE(chmodTo(prefsFolder, 0777), 0);
        QVERIFY(giveToNobody(prefsFolder));
    }
    QMap<QString, QString> before;
    for (const QString &path : watched)
        before.insert(path, standing(path));

    // Event_Open returns whether the start went on.
    const bool started = App::Instance()->Event_Open();
    Module1::Db.reset();

    if (message.isEmpty()) {
        QVERIFY(started);
        QCOMPARE(h->takeMessages(), QStringList());
    } else {
        QVERIFY2(!started, "the start went on");
        // The placeholders in the expected message are replaced with the real paths before it is
        // compared.
        QCOMPARE(h->takeMessages(), QStringList{QString(message)
                                                    .replace(QStringLiteral("<data folder>"), h->dataFolder())
                                                    .replace(QStringLiteral("<database>"), h->databaseFile())});
    }
    for (const QString &path : watched) {
        // The user's own folder behind a link is the data folder all the same: made private.
        if (setting == u"link to mine" && path != prefsFolder)
            continue;
        // Everything not excused above must stand exactly as before: kind, mode, owner, ctime and
        // bytes.
        QVERIFY2(standing(path) == before.value(path), qPrintable(path + QStringLiteral(" was touched")));
    }
    // The link stays in place, its target is tightened to 0700 and 0600, and the three sample
    // entries are still there.
    if (setting == u"link to mine") {
        QVERIFY(QFileInfo(h->dataFolder()).isSymLink());
        QCOMPARE(testing::Harness::mode(elsewhere), 0700);
        QCOMPARE(testing::Harness::mode(h->databaseFile()), 0600);
        QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary")), QList<QStringList>{{"3"}});
    }
}

TESSARY_TEST_MAIN(FileModesTest)
#include "tst_filemodes.moc"
