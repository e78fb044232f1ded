// A backup or a restore killed half-way: no file under a backup's name is ever partial, the database
// is the former one or the restored one, and the next start removes what the killed copy left.
#include "FaultFixture.h"
#include "platform/Database.h"
#include "support/TestCase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Every file of the folder, hidden ones and links included.
QStringList everything(const QString &folder) {
    // The Hidden and System flags widen the listing, so dot-named leftovers and entries such as
    // links are listed too. Tests compare whole lists before and after a run, so any stray name,
    // hidden or not, shows up as a difference.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The file a backup or restore is writing, under whatever name, and its size; empty when none is.
std::pair<QString, qint64> copyInProgress(const QStringList &folders, const QString &marker) {
    // The folders are scanned in the order given, and the first name containing the marker wins.
    // The marker is a substring test, so a hidden name like ".TSYBackup-….partial-…" matches
    // "TSYBackup-" as well.
    for (const QString &folder : folders) {
        for (const QString &name : everything(folder)) {
            if (name.contains(marker))
                return {QDir(folder).filePath(name), QFileInfo(QDir(folder).filePath(name)).size()};
        }
    }
    // An empty pair has an empty path and size 0. reached() tests the path, so "nothing found"
    // never counts as reaching any moment.
    return {};
}

// These are the points at which killAt stops the actor. The _data rows carry them as int, and the
// tests cast them back with Moment(moment).
enum Moment { Appears, HalfWritten, Complete, Ended };

// Starts the actor and kills it at the moment; false when the copy never reached it.
bool killAt(QProcess &actor, Moment moment, const QStringList &folders, const QString &marker, qint64 fullSize) {
    // The clock bounds the polling below to 60 s, so a copy that stalls cannot hang the test.
    QElapsedTimer clock;
    clock.start();
    const auto reached = [&] {
        const auto [path, size] = copyInProgress(folders, marker);
        if (path.isEmpty())
            return false;
        // Appears needs only the name to exist. HalfWritten needs at least half the bytes: with a
        // fullSize of 1000, a size of 500 reaches it but 499 does not. Complete needs every byte.
        // Any moment is also taken as reached once the size is full.
        return moment == Appears || (moment == HalfWritten && size >= fullSize / 2) || size >= fullSize;
    };
    // This starts true and stays true for Ended. Callers only look at it for Appears and
    // HalfWritten.
    bool halfway = true;
    if (moment == Ended) {
        // Ended lets the actor run to its own end, for up to 120 s. The kill below then fires only
        // if it is still running after that.
        actor.waitForFinished(120000);
    } else {
        // Polling stops at whichever comes first: the moment is reached, the actor leaves Running,
        // or 60 s pass.
        while (!reached() && actor.state() == QProcess::Running && clock.elapsed() < 60000)
            QThread::usleep(100);
        // The result is "still running when polling stopped". If the actor had already exited, the
        // kill below cannot have interrupted the copy.
        halfway = actor.state() == QProcess::Running;
    }
    // The actor is killed only if it has not exited. Waiting for it afterwards means the folders
    // are checked only once the process is gone.
    if (actor.state() != QProcess::NotRunning) {
        actor.kill(); // SIGKILL
        actor.waitForFinished(10000);
    }
    return halfway;
}

// The next start: the login window opens without a word.
void start(const testing::Harness &h, const QProcessEnvironment &env) {
    // Each next start is a separate faults_actor run, not the backup_actor that did the copy.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/faults_actor");
    const faults::ActorReport report = faults::runActor({program, QStringLiteral("start")}, env);
    // The actor's collected error output becomes the failure text.
    QVERIFY2(report.finished && report.exitCode == 0, report.errors.constData());
    // An empty message list means the start showed the user nothing.
    QCOMPARE(report.messages(), QStringList());
    QVERIFY(report.json.value(QStringLiteral("loginOpen")).toBool());
    // One row reading "ok" means SQLite found the database file sound after whatever the killed
    // copy left.
    QCOMPARE(h.query(QStringLiteral("PRAGMA integrity_check")), QList<QStringList>{{"ok"}});
}

// These rows are shared by the backup and both restore tests, so each is run once per Moment.
void moments() {
    QTest::addColumn<int>("moment");
    QTest::newRow("as the copy appears") << int(Appears);
    QTest::newRow("half-way through the copy") << int(HalfWritten);
    QTest::newRow("with every byte copied") << int(Complete);
    QTest::newRow("after it ended") << int(Ended);
}

} // namespace

// The tests start an actor process, kill it at a chosen point, and then check the folders and the
// database bytes. Each ends with start(), which must clean up silently.
class KilledBackupTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void killedBackupLeavesNoPartialBackup_data();
    void killedBackupLeavesNoPartialBackup();
    void killedRestoreLeavesOneWholeDatabase_data();
    void killedRestoreLeavesOneWholeDatabase();
    void killedRestoreKeepsALinkedDatabaseALink_data();
    void killedRestoreKeepsALinkedDatabaseALink();
    void killedRestoreNeverPlaysTheFormerJournal_data();
    void killedRestoreNeverPlaysTheFormerJournal();
    void startRemovesOnlyWhatWasLeftBehind_data();
    void startRemovesOnlyWhatWasLeftBehind();

private:
    void restoreKilledAt(Moment moment, bool linked);
    void useLargeDatabase(const QString &backup = QString());
    void makeInterruptedWrite();
    void useInterruptedWrite(const QString &file, const QString &journal, const QString &backup);
    // backup_actor lives beside the test binary. Its "backup" and "restore" commands are the
    // copies under test.
    QString actor() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/backup_actor"); }

    // This folder is handed to programEnvironment on every run, so all actor runs of this object
    // share one runtime folder.
    QTemporaryDir m_runtime;
    // This folder lives as long as the test object. The large and interrupted databases are built
    // into it on first use and reused by every later row and test function.
    QTemporaryDir m_made;
};

// A database large enough that copying it takes a while, made once: the current one and, when asked
// for, a backup of it with one entry more.
void KilledBackupTest::useLargeDatabase(const QString &backup) {
    // The database is created on every call. Only the slow filling below is skipped once the
    // copies exist.
    h->createDatabase();
    const QString current = m_made.filePath(QStringLiteral("current.qdb"));
    const QString withMore = m_made.filePath(QStringLiteral("backup.qdb"));
    // Only the first call builds the copies. Later calls just restore them, which keeps each row
    // from inserting 48 MB again.
    if (!QFile::exists(current)) {
        faults::addSampleEntries(*h);
        h->exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
        // 48000 rows of 1000 random bytes make the file roughly 48 MB. Copying it takes long
        // enough for the polling in killAt to catch it appearing and half written.
        h->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 48000) "
                               "INSERT INTO filler SELECT randomblob(1000) FROM n"));
        // The copy is taken before the extra entry, so current.qdb lacks "In the backup" and
        // backup.qdb has it. The two files then differ.
        QVERIFY(QFile::copy(h->databaseFile(), current));
        h->exec(QStringLiteral("INSERT INTO tessary (info1) VALUES ('In the backup')"));
        QVERIFY(QFile::copy(h->databaseFile(), withMore));
    }
    // QFile::copy will not overwrite an existing file, so the database is removed first. On the
    // first call this also drops the extra entry just inserted.
    QVERIFY(QFile::remove(h->databaseFile()));
    QVERIFY(QFile::copy(current, h->databaseFile()));
    // The backup is placed only when a path is given. The backup test passes none.
    if (!backup.isEmpty())
        QVERIFY(QFile::copy(withMore, backup));
}

void KilledBackupTest::killedBackupLeavesNoPartialBackup_data() {
    moments();
}

void KilledBackupTest::killedBackupLeavesNoPartialBackup() {
    QFETCH(int, moment);
    useLargeDatabase();
    // The bytes read here are the yardstick: every file under a backup's name must equal them
    // exactly.
    const QByteArray database = faults::readFile(h->databaseFile());
    const QProcessEnvironment env = faults::programEnvironment(*h, m_runtime.path());

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(actor(), {QStringLiteral("backup")});
    QVERIFY(program.waitForStarted());
    // Only the Desktop is watched. The marker matches both the finished name and a hidden one on
    // the way.
    const bool halfway = killAt(program, Moment(moment), {h->desktop()}, QStringLiteral("TSYBackup-"), database.size());
    // Complete and Ended may legitimately find the backup already over, so only the two earlier
    // moments demand a mid-copy kill.
    if (moment == Appears || moment == HalfWritten)
        QVERIFY2(halfway, "the backup had ended before it was killed");

    // Under a backup's name there is only ever a whole copy.
    const auto backups = [&] {
        // The pattern starts with "TSYBackup-" and no Hidden flag is set, so only finished backup
        // names are listed, never a dot-named file on the way.
        return QDir(h->desktop()).entryList({QStringLiteral("TSYBackup-*.qdb")}, QDir::AllEntries);
    };
    for (const QString &name : backups())
        QVERIFY2(faults::readFile(QDir(h->desktop()).filePath(name)) == database, qPrintable(name + " is partial"));
    // A backup left to finish must have produced exactly one file.
    if (moment == Ended)
        QCOMPARE(backups().size(), 1);
    // The names are taken before start(), so the next check proves start removed nothing but
    // leftovers.
    const QStringList named = backups();

    start(*h, env);
    // everything() lists hidden names too, so equality means start removed every partial file and
    // touched no finished backup.
    QCOMPARE(everything(h->desktop()), named);
    // Neither the backup nor the start may have changed the database itself.
    QCOMPARE(faults::readFile(h->databaseFile()), database);
}

void KilledBackupTest::killedRestoreLeavesOneWholeDatabase_data() {
    moments();
}

void KilledBackupTest::killedRestoreLeavesOneWholeDatabase() {
    QFETCH(int, moment);
    restoreKilledAt(Moment(moment), false);
}

void KilledBackupTest::killedRestoreKeepsALinkedDatabaseALink_data() {
    moments();
}

void KilledBackupTest::killedRestoreKeepsALinkedDatabaseALink() {
    QFETCH(int, moment);
    restoreKilledAt(Moment(moment), true);
}

void KilledBackupTest::restoreKilledAt(Moment moment, bool linked) {
    // The restore source sits on the Desktop, outside the data folder the restore writes into.
    const QString backup = QDir(h->desktop()).filePath(QStringLiteral("backup.qdb"));
    useLargeDatabase(backup);
    const QByteArray former = faults::readFile(h->databaseFile());
    const QByteArray restored = faults::readFile(backup);
    // The former database and the backup must differ, or the "former or restored" check below
    // could not tell them apart.
    QVERIFY(former != restored);

    // The file itself is kept elsewhere when TSY.qdb is a link.
    const QString vault = h->home() + QStringLiteral("/vault");
    // real is the file whose bytes count. With a link it is the vault file that TSY.qdb points to.
    QString real = h->databaseFile();
    if (linked) {
        QVERIFY(QDir().mkpath(vault));
        real = vault + QStringLiteral("/real.qdb");
        // The database is moved into the vault and a link put in its place. The restore then has
        // to write through the link.
        QVERIFY(QFile::rename(h->databaseFile(), real));
        QVERIFY(QFile::link(real, h->databaseFile()));
    }
    const QProcessEnvironment env = faults::programEnvironment(*h, m_runtime.path());

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(actor(), {QStringLiteral("restore"), backup});
    QVERIFY(program.waitForStarted());
    // Both the data folder and the vault are watched, since the restore's working file may lie
    // beside the link or beside the file it leads to. Progress is measured against the backup's
    // size.
    const bool halfway =
        killAt(program, moment, {h->dataFolder(), vault}, QStringLiteral(".restore-"), restored.size());
    if (moment == Appears || moment == HalfWritten)
        QVERIFY2(halfway, "the restore had ended before it was killed");

    // Reading real sees the file itself, whether or not TSY.qdb is a link.
    const QByteArray now = faults::readFile(real);
    // Whole former or whole restored: a mix of the two, or a truncated file, fails here.
    QVERIFY2(now == former || now == restored, "the database is neither the former one nor the backup");
    if (moment == Ended)
        QCOMPARE(now, restored);
    // Renaming a file onto TSY.qdb would replace the link with a regular file. This check makes
    // sure the link is kept and the plain file stays plain.
    QCOMPARE(QFileInfo(h->databaseFile()).isSymLink(), linked);

    start(*h, env);
    // After the start, only TSY.qdb is left: no journal and no ".restore-" working file.
    QCOMPARE(everything(h->dataFolder()), QStringList{"TSY.qdb"});
    if (linked)
        QCOMPARE(everything(vault), QStringList{"real.qdb"});
    // The start must neither change nor roll back whichever database the kill left.
    QCOMPARE(faults::readFile(real), now);
    // Restoring must leave the source backup itself untouched.
    QCOMPARE(faults::readFile(backup), restored);
}

// The database as a program killed in the middle of a write leaves it: some of the write's pages in
// the file, and beside it the journal that undoes them at the next open. Made once, with a backup
// (one entry more) to restore over it; then put in place as `file`, `journal` and `backup`.
void KilledBackupTest::makeInterruptedWrite() {
    // As with useLargeDatabase, the database is made fresh on every call, and only the slow
    // preparation is done once.
    h->createDatabase();
    if (!QFile::exists(m_made.filePath(QStringLiteral("interrupted.qdb")))) {
        const QString interrupted = m_made.filePath(QStringLiteral("interrupted.qdb"));
        const QString withMore = m_made.filePath(QStringLiteral("small-backup.qdb"));
        faults::addSampleEntries(*h);
        // The extra entry is added, copied, and deleted again. The small backup then has one entry
        // more than the committed database.
        h->exec(QStringLiteral("INSERT INTO tessary (info1) VALUES ('In the backup')"));
        QVERIFY(QFile::copy(h->databaseFile(), withMore));
        h->exec(QStringLiteral("DELETE FROM tessary WHERE info1 = 'In the backup'"));
        const QByteArray committed = faults::readFile(h->databaseFile());
        const auto db = h->connect();
        QVERIFY(db);
        // A 10-page cache cannot hold the write below. SQLite has to spill changed pages into the
        // database file while the transaction is still open, with the journal holding their
        // originals.
        db->SQLExecute(QStringLiteral("PRAGMA cache_size = 10"));
        // These statements are not committed here. The Rollback at the end of this block undoes
        // them on the harness database.
        db->SQLExecute(QStringLiteral("UPDATE pass SET mainpwd = 'never committed'"));
        db->SQLExecute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                      "INSERT INTO tessary (info1) SELECT 'never committed ' || i FROM n"));
        QVERIFY2(!db->Error(), qPrintable(db->ErrorMessage()));
        // What a kill now would leave behind.
        QVERIFY2(faults::readFile(h->databaseFile()) != committed, "none of the write's pages is in the file");
        // The file and its journal are copied together while the write is open. That is exactly
        // the pair a kill at this point leaves.
        QVERIFY(QFile::copy(h->databaseFile(), interrupted));
        QVERIFY(QFile::copy(h->databaseFile() + QStringLiteral("-journal"), interrupted + QStringLiteral("-journal")));
        // The rollback restores the harness database. The copies just taken keep the unfinished
        // state.
        db->Rollback();
    }
}

void KilledBackupTest::useInterruptedWrite(const QString &file, const QString &journal, const QString &backup) {
    const QString interrupted = m_made.filePath(QStringLiteral("interrupted.qdb"));
    const QString withMore = m_made.filePath(QStringLiteral("small-backup.qdb"));
    // QFile::copy fails on an existing destination, so the caller clears the folders before each
    // call.
    QVERIFY(QFile::copy(interrupted, file));
    QVERIFY(QFile::copy(interrupted + QStringLiteral("-journal"), journal));
    QVERIFY(QFile::copy(withMore, backup));
}

void KilledBackupTest::killedRestoreNeverPlaysTheFormerJournal_data() {
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("besideLink"); // the journal named after the link, not after the file it leads to
    // Each row places the database and its journal differently. The restore must avoid the former
    // journal in every placement.
    QTest::newRow("TSY.qdb") << false << false;
    QTest::newRow("TSY.qdb a link") << true << false;
    QTest::newRow("TSY.qdb a link, the journal beside it") << true << true;
}

// The restore killed just before each change it makes to a folder, in turn: the database is the
// former one or the backup, and a restored backup is never changed by the journal the former
// database left.
void KilledBackupTest::killedRestoreNeverPlaysTheFormerJournal() {
    QFETCH(bool, linked);
    QFETCH(bool, besideLink);
    // A failed QVERIFY only returns from the helper, so the test checks for failure itself before
    // going on.
    makeInterruptedWrite();
    if (QTest::currentTestFailed())
        return;
    const QString backup = QDir(h->desktop()).filePath(QStringLiteral("backup.qdb"));
    const QString vault = h->home() + QStringLiteral("/vault");
    const QString real = linked ? vault + QStringLiteral("/real.qdb") : h->databaseFile();
    // With besideLink the journal is named after TSY.qdb, the link, rather than after the vault
    // file it leads to.
    const QString journal = (besideLink ? h->databaseFile() : real) + QStringLiteral("-journal");

    // at is the round number and is passed to the actor as TESSARY_KILL_AT_CALL. Round 1 kills at
    // the first change, round 2 at the second, and so on, until a round ends without a kill.
    for (int at = 1;; ++at) {
        // After 40 rounds the test gives up rather than loop for ever.
        QVERIFY2(at < 40, "the restore never ended");
        // Each round starts from the same files. Leftovers of the previous kill are removed from
        // the data folder and the vault.
        for (const QString &name : everything(h->dataFolder()))
            QVERIFY(QFile::remove(QDir(h->dataFolder()).filePath(name)));
        QVERIFY(QDir(vault).removeRecursively() && QDir().mkpath(vault));
        // The result is not checked, since the backup may not exist.
        QFile::remove(backup);
        useInterruptedWrite(real, journal, backup);
        if (QTest::currentTestFailed())
            return;
        if (linked)
            QVERIFY(QFile::link(real, h->databaseFile()));
        const QByteArray former = faults::readFile(real);
        const QByteArray restored = faults::readFile(backup);

        QProcessEnvironment env = faults::programEnvironment(*h, m_runtime.path());
        // The library named by KILL_AT_CALL is preloaded into the actor, and it receives the
        // round's number through the variable set next.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_AT_CALL));
        env.insert(QStringLiteral("TESSARY_KILL_AT_CALL"), QString::number(at));
        // A sanitizer build's runtime would otherwise insist on being loaded first.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (env.value(QStringLiteral("ASAN_OPTIONS")).split(u':', Qt::SkipEmptyParts)
                    << QStringLiteral("verify_asan_link_order=0"))
                       .join(u':'));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(actor(), {QStringLiteral("restore"), backup});
        QVERIFY(program.waitForFinished(120000));
        // A crash exit means the preloaded library killed the restore. A normal exit means the
        // restore got past every change.
        const bool killed = program.exitStatus() == QProcess::CrashExit;

        const QByteArray now = faults::readFile(real);
        QVERIFY2(now == former || now == restored,
                 qPrintable(QStringLiteral("killed at change %1: the database is neither").arg(at)));
        QCOMPARE(QFileInfo(h->databaseFile()).isSymLink(), linked);
        // The journal check applies only when the backup is in place. If the former database
        // remains, its journal may rightly roll it back at the next start.
        if (now == restored) {
            start(*h, faults::programEnvironment(*h, m_runtime.path()));
            QVERIFY2(faults::readFile(real) == restored,
                     qPrintable(QStringLiteral("killed at change %1: the former journal was played into the "
                                               "restored database")
                                    .arg(at)));
            // The start must also remove the former journal and any working file, so TSY.qdb
            // stands alone.
            QCOMPARE(everything(h->dataFolder()), QStringList{"TSY.qdb"});
            if (linked)
                QCOMPARE(everything(vault), QStringList{"real.qdb"});
        }
        // The first round that is not killed must be a full, successful restore, and it ends the
        // loop.
        if (!killed) {
            QCOMPARE(program.exitCode(), 0);
            QCOMPARE(now, restored);
            // Reaching round 3 means rounds 1 and 2 were both killed. The restore was therefore
            // cut off at least twice before it ended.
            QVERIFY2(at > 2, "the restore was never killed half-way");
            break;
        }
    }
}

void KilledBackupTest::startRemovesOnlyWhatWasLeftBehind_data() {
    QTest::addColumn<QString>("folder"); // desktop, home, data, vault (where a linked database lies), sub
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, folder, link, theirs (a file of another account)
    QTest::addColumn<bool>("removed");
    // This is the base leftover name: a dot, month, day, hour and second without leading zeros,
    // then ".qdb.partial-" and six characters. Rows further down derive near misses from it:
    // mid(1) drops the dot, chopped(1) leaves five characters, and + u'x' makes seven.
    const QString backup = QStringLiteral(".TSYBackup-2020-1-1-000-05.qdb.partial-Ab3dE9");
    // What a backup or a restore stopped half-way leaves.
    QTest::newRow("a backup's, on the Desktop") << "desktop" << backup << "file" << true;
    QTest::newRow("a backup's, in the home folder") << "home"
                                                    << ".TSYBackup-2021-12-31-2359-59.qdb.partial-Qw12Er"
                                                    << "file" << true;
    QTest::newRow("a backup's whose suffix reads as a word") << "desktop"
                                                             << ".TSYBackup-2024-10-9-1005-30.qdb.partial-backup"
                                                             << "file" << true;
    QTest::newRow("a restore's") << "data"
                                 << ".TSY.qdb.restore-a1B2c3"
                                 << "file" << true;
    QTest::newRow("a restore's beside a linked database") << "vault"
                                                          << ".real.qdb.restore-a1B2c3"
                                                          << "file" << true;
    // Anything else, however like them.
    QTest::newRow("a backup") << "desktop"
                              << "TSYBackup-2020-1-1-000-05.qdb"
                              << "file" << false;
    QTest::newRow("the user's own hidden name") << "desktop"
                                                << ".TSYBackup-2024 old.qdb.partial-backup"
                                                << "file" << false;
    QTest::newRow("not hidden") << "home" << backup.mid(1) << "file" << false;
    QTest::newRow("five characters after it") << "desktop" << backup.chopped(1) << "file" << false;
    QTest::newRow("seven characters after it") << "desktop" << backup + u'x' << "file" << false;
    QTest::newRow("a character mkstemp never uses") << "desktop" << backup.chopped(1) + u'_' << "file" << false;
    QTest::newRow("month 13") << "desktop"
                              << ".TSYBackup-2020-13-1-000-05.qdb.partial-Ab3dE9"
                              << "file" << false;
    QTest::newRow("a month with a leading zero") << "desktop"
                                                 << ".TSYBackup-2020-01-1-000-05.qdb.partial-Ab3dE9"
                                                 << "file" << false;
    QTest::newRow("an hour with a leading zero") << "desktop"
                                                 << ".TSYBackup-2020-1-1-0005-05.qdb.partial-Ab3dE9"
                                                 << "file" << false;
    QTest::newRow("a one-digit second") << "desktop"
                                        << ".TSYBackup-2020-1-1-000-5.qdb.partial-Ab3dE9"
                                        << "file" << false;
    QTest::newRow("another file's") << "desktop"
                                    << ".notes.txt.partial-abcdef"
                                    << "file" << false;
    QTest::newRow("a restore's form, bare") << "data"
                                            << "TSY.qdb.restore-backup"
                                            << "file" << false;
    QTest::newRow("a restore's form, too long") << "data"
                                                << ".TSY.qdb.restore-toolong7"
                                                << "file" << false;
    QTest::newRow("a restore's form, another file") << "data"
                                                    << ".other.qdb.restore-a1B2c3"
                                                    << "file" << false;
    QTest::newRow("a restore's form, on the Desktop") << "desktop"
                                                      << ".TSY.qdb.restore-a1B2c3"
                                                      << "file" << false;
    QTest::newRow("a backup's form, a folder") << "desktop" << backup << "folder" << false;
    QTest::newRow("a backup's form, a link") << "desktop" << backup << "link" << false;
    QTest::newRow("a backup's form, another account's file") << "desktop" << backup << "theirs" << false;
    QTest::newRow("a restore's form, another account's file") << "data"
                                                              << ".TSY.qdb.restore-a1B2c3"
                                                              << "theirs" << false;
    QTest::newRow("a backup's form, in a folder on the Desktop") << "sub" << backup << "file" << false;
}

// Only a name of exactly the form a backup or a restore gives its file on the way, on a file of the
// user's own, is taken for what a stopped copy left; the clean-up never looks into a folder.
void KilledBackupTest::startRemovesOnlyWhatWasLeftBehind() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    h->createDatabase();
    // The Desktop is the folder unless the row names another.
    QString where = h->desktop();
    if (folder == u"home") {
        where = h->home();
    } else if (folder == u"data") {
        where = h->dataFolder();
    } else if (folder == u"sub") {
        where = h->desktop() + QStringLiteral("/sub");
    } else if (folder == u"vault") {
        where = h->home() + QStringLiteral("/vault");
        // For the vault rows, the database is moved there and TSY.qdb becomes a link to it, so a
        // restore's leftover sits beside the linked file.
        QVERIFY(QDir().mkpath(where));
        QVERIFY(QFile::rename(h->databaseFile(), where + QStringLiteral("/real.qdb")));
        QVERIFY(QFile::link(where + QStringLiteral("/real.qdb"), h->databaseFile()));
    }
    // This creates the folder for every case. "sub" gets a folder inside the Desktop that the
    // clean-up must not enter.
    QVERIFY(QDir().mkpath(where));
    const QString path = QDir(where).filePath(name);
    const QString elsewhere = QDir(h->home()).filePath(QStringLiteral("elsewhere"));
    if (kind == u"folder") {
        // A non-empty folder under the leftover's name must survive with its contents.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else if (kind == u"link") {
        QVERIFY(faults::writeFile(elsewhere, "bytes"));
        // The link points at a file outside the folder. Removing or following it must not affect
        // that file.
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        QVERIFY(faults::writeFile(path, "bytes"));
        if (kind == u"theirs")
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0); // nobody
    }
    // This snapshot includes hidden names, so the expected list below differs from it only by the
    // one name a row marks removed.
    const QStringList before = everything(where);

    start(*h, faults::programEnvironment(*h, m_runtime.path()));

    QStringList after = before;
    // Only the row's own name may disappear. Every other entry, including the database and link,
    // must remain.
    if (removed)
        after.removeOne(name);
    QCOMPARE(everything(where), after);
    if (kind == u"folder")
        QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
    else if (!removed)
        QCOMPARE(faults::readFile(path), QByteArray("bytes"));
    // Whether the link itself is removed or not, its target outside the folder must keep its
    // bytes.
    if (kind == u"link")
        QCOMPARE(faults::readFile(elsewhere), QByteArray("bytes"));
}

TESSARY_TEST_MAIN(KilledBackupTest)
#include "tst_killedbackup.moc"
