// A backup or a restore killed half-way: no file under a backup's name is ever partial, the database
// is the former one or the restored one, and the next start removes what the killed copy left.
#include "FaultFixture.h"
#include "support/TestCase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Every file of the folder, hidden ones and links included.
QStringList everything(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The file a backup or restore is writing, under whatever name, and its size; empty when none is.
std::pair<QString, qint64> copyInProgress(const QStringList &folders, const QString &marker) {
    for (const QString &folder : folders) {
        for (const QString &name : everything(folder)) {
            if (name.contains(marker))
                return {QDir(folder).filePath(name), QFileInfo(QDir(folder).filePath(name)).size()};
        }
    }
    return {};
}

enum Moment { Appears, HalfWritten, Complete, Ended };

// Starts the actor and kills it at the moment; false when the copy never reached it.
bool killAt(QProcess &actor, Moment moment, const QStringList &folders, const QString &marker, qint64 fullSize) {
    QElapsedTimer clock;
    clock.start();
    const auto reached = [&] {
        const auto [path, size] = copyInProgress(folders, marker);
        if (path.isEmpty())
            return false;
        return moment == Appears || (moment == HalfWritten && size >= fullSize / 2) || size >= fullSize;
    };
    bool halfway = true;
    if (moment == Ended) {
        actor.waitForFinished(120000);
    } else {
        while (!reached() && actor.state() == QProcess::Running && clock.elapsed() < 60000)
            QThread::usleep(100);
        halfway = actor.state() == QProcess::Running;
    }
    if (actor.state() != QProcess::NotRunning) {
        actor.kill(); // SIGKILL
        actor.waitForFinished(10000);
    }
    return halfway;
}

// The next start: the login window opens without a word.
void start(const testing::Harness &h, const QProcessEnvironment &env) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/faults_actor");
    const faults::ActorReport report = faults::runActor({program, QStringLiteral("start")}, env);
    QVERIFY2(report.finished && report.exitCode == 0, report.errors.constData());
    QCOMPARE(report.messages(), QStringList());
    QVERIFY(report.json.value(QStringLiteral("loginOpen")).toBool());
    QCOMPARE(h.query(QStringLiteral("PRAGMA integrity_check")), QList<QStringList>{{"ok"}});
}

void moments() {
    QTest::addColumn<int>("moment");
    QTest::newRow("as the copy appears") << int(Appears);
    QTest::newRow("half-way through the copy") << int(HalfWritten);
    QTest::newRow("with every byte copied") << int(Complete);
    QTest::newRow("after it ended") << int(Ended);
}

} // namespace

class KilledBackupTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void killedBackupLeavesNoPartialBackup_data();
    void killedBackupLeavesNoPartialBackup();
    void killedRestoreLeavesOneWholeDatabase_data();
    void killedRestoreLeavesOneWholeDatabase();
    void killedRestoreKeepsALinkedDatabaseALink_data();
    void killedRestoreKeepsALinkedDatabaseALink();
    void startRemovesOnlyWhatWasLeftBehind();

private:
    void restoreKilledAt(Moment moment, bool linked);
    void useLargeDatabase(const QString &backup = QString());
    QString actor() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/backup_actor"); }

    QTemporaryDir m_runtime;
    QTemporaryDir m_made;
};

// A database large enough that copying it takes a while, made once: the current one and, when asked
// for, a backup of it with one entry more.
void KilledBackupTest::useLargeDatabase(const QString &backup) {
    h->createDatabase();
    const QString current = m_made.filePath(QStringLiteral("current.qdb"));
    const QString withMore = m_made.filePath(QStringLiteral("backup.qdb"));
    if (!QFile::exists(current)) {
        faults::addSampleEntries(*h);
        h->exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
        h->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 48000) "
                               "INSERT INTO filler SELECT randomblob(1000) FROM n"));
        QVERIFY(QFile::copy(h->databaseFile(), current));
        h->exec(QStringLiteral("INSERT INTO tessary (info1) VALUES ('In the backup')"));
        QVERIFY(QFile::copy(h->databaseFile(), withMore));
    }
    QVERIFY(QFile::remove(h->databaseFile()));
    QVERIFY(QFile::copy(current, h->databaseFile()));
    if (!backup.isEmpty())
        QVERIFY(QFile::copy(withMore, backup));
}

void KilledBackupTest::killedBackupLeavesNoPartialBackup_data() {
    moments();
}

void KilledBackupTest::killedBackupLeavesNoPartialBackup() {
    QFETCH(int, moment);
    useLargeDatabase();
    const QByteArray database = faults::readFile(h->databaseFile());
    const QProcessEnvironment env = faults::programEnvironment(*h, m_runtime.path());

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(actor(), {QStringLiteral("backup")});
    QVERIFY(program.waitForStarted());
    const bool halfway = killAt(program, Moment(moment), {h->desktop()}, QStringLiteral("TSYBackup-"), database.size());
    if (moment == Appears || moment == HalfWritten)
        QVERIFY2(halfway, "the backup had ended before it was killed");

    // Under a backup's name there is only ever a whole copy.
    const auto backups = [&] {
        return QDir(h->desktop()).entryList({QStringLiteral("TSYBackup-*.qdb")}, QDir::AllEntries);
    };
    for (const QString &name : backups())
        QVERIFY2(faults::readFile(QDir(h->desktop()).filePath(name)) == database, qPrintable(name + " is partial"));
    if (moment == Ended)
        QCOMPARE(backups().size(), 1);
    const QStringList named = backups();

    start(*h, env);
    QCOMPARE(everything(h->desktop()), named);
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
    const QString backup = QDir(h->desktop()).filePath(QStringLiteral("backup.qdb"));
    useLargeDatabase(backup);
    const QByteArray former = faults::readFile(h->databaseFile());
    const QByteArray restored = faults::readFile(backup);
    QVERIFY(former != restored);

    // The file itself is kept elsewhere when TSY.qdb is a link.
    const QString vault = h->home() + QStringLiteral("/vault");
    QString real = h->databaseFile();
    if (linked) {
        QVERIFY(QDir().mkpath(vault));
        real = vault + QStringLiteral("/real.qdb");
        QVERIFY(QFile::rename(h->databaseFile(), real));
        QVERIFY(QFile::link(real, h->databaseFile()));
    }
    const QProcessEnvironment env = faults::programEnvironment(*h, m_runtime.path());

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(actor(), {QStringLiteral("restore"), backup});
    QVERIFY(program.waitForStarted());
    const bool halfway =
        killAt(program, moment, {h->dataFolder(), vault}, QStringLiteral(".restore-"), restored.size());
    if (moment == Appears || moment == HalfWritten)
        QVERIFY2(halfway, "the restore had ended before it was killed");

    const QByteArray now = faults::readFile(real);
    QVERIFY2(now == former || now == restored, "the database is neither the former one nor the backup");
    if (moment == Ended)
        QCOMPARE(now, restored);
    QCOMPARE(QFileInfo(h->databaseFile()).isSymLink(), linked);

    start(*h, env);
    QCOMPARE(everything(h->dataFolder()), QStringList{"TSY.qdb"});
    if (linked)
        QCOMPARE(everything(vault), QStringList{"real.qdb"});
    QCOMPARE(faults::readFile(real), now);
    QCOMPARE(faults::readFile(backup), restored);
}

void KilledBackupTest::startRemovesOnlyWhatWasLeftBehind() {
    h->createDatabase();
    const QDir desktop(h->desktop());
    const QDir home(h->home());
    const QDir data(h->dataFolder());
    const QStringList leftovers = {desktop.filePath(".TSYBackup-2020-1-1-000-05.qdb.partial-Ab3dE9"),
                                   home.filePath(".TSYBackup-2021-2-3-1005-30.qdb.partial-Qw12Er"),
                                   data.filePath("TSY.qdb.restore-a1B2c3")};
    const QStringList kept = {desktop.filePath("TSYBackup-2020-1-1-000-05.qdb"),
                              desktop.filePath(".TSYBackup-2020-1-1-000-05.qdb.partial-short"),
                              desktop.filePath("notes.partial-abcdef"),
                              home.filePath("TSYBackup-2020-1-1-000-05.qdb.partial-Ab3dE9"),
                              data.filePath("TSY.qdb.restore-toolong7"),
                              data.filePath("other.qdb.restore-a1B2c3")};
    for (const QString &path : leftovers + kept)
        QVERIFY(faults::writeFile(path, "bytes"));
    // Named like leftovers, yet a folder and a link are not what a backup leaves.
    QVERIFY(desktop.mkdir(".TSYBackup-2020-1-1-000-05.qdb.partial-Folder"));
    QVERIFY(QFile::link(kept[0], desktop.filePath(".TSYBackup-2020-1-1-000-05.qdb.partial-Link12")));

    start(*h, faults::programEnvironment(*h, m_runtime.path()));

    for (const QString &path : leftovers)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path + " is still there"));
    for (const QString &path : kept)
        QCOMPARE(faults::readFile(path), QByteArray("bytes"));
    QVERIFY(QFileInfo(desktop.filePath(".TSYBackup-2020-1-1-000-05.qdb.partial-Folder")).isDir());
    QVERIFY(QFileInfo(desktop.filePath(".TSYBackup-2020-1-1-000-05.qdb.partial-Link12")).isSymLink());
}

TESSARY_TEST_MAIN(KilledBackupTest)
#include "tst_killedbackup.moc"
