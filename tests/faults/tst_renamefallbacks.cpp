// The first run, the one-running-copy lock, a backup and a restore on a file system whose rename can
// neither refuse to replace a name nor exchange two: each goes on through its other way and ends as
// it does elsewhere. No such file system can be mounted here, so the programs run with a preloaded
// renameat2 that refuses every flag, and the test checks that they met the refusal.
#include "FaultFixture.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>

namespace {

// A sanitizer build on a loaded machine takes half a minute to start a program.
const int ProgramEndsWithinMs = 120000;
const QString NoReplace = QString::number(RENAME_NOREPLACE);
const QString Exchange = QString::number(RENAME_EXCHANGE);

QString program(const char *name) {
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name);
}

} // namespace

class RenameFallbacksTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void firstRunAndLock();
    void backupAndRestore();

private:
    QProcessEnvironment environment() const;
    // The flags of every renameat2 the programs were refused, in order.
    QStringList refused() const;
    QString log() const;

    QTemporaryDir m_runtime;
};

// One record per test function: each starts with a fresh home and an empty record.
QString RenameFallbacksTest::log() const {
    return QDir(m_runtime.path()).filePath(QStringLiteral("renameat2-%1.log").arg(QTest::currentTestFunction()));
}

QProcessEnvironment RenameFallbacksTest::environment() const {
    QProcessEnvironment env = faults::programEnvironment(*h, m_runtime.path());
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_RENAMEAT2));
    env.insert(QStringLiteral("TESSARY_RENAMEAT2_LOG"), log());
    // In a sanitizer build its runtime would otherwise insist on being the first library loaded.
    QStringList options = env.value(QStringLiteral("ASAN_OPTIONS")).split(u':', Qt::SkipEmptyParts);
    env.insert(QStringLiteral("ASAN_OPTIONS"), (options << QStringLiteral("verify_asan_link_order=0")).join(u':'));
    return env;
}

QStringList RenameFallbacksTest::refused() const {
    return QString::fromLatin1(faults::readFile(log())).split(u'\n', Qt::SkipEmptyParts);
}

void RenameFallbacksTest::firstRunAndLock() {
    // The data folder, built aside, takes its name with a plain rename once nothing has it.
    const faults::ActorReport first =
        faults::runActor({program("startup_actor"), QStringLiteral("untillogin")}, environment(), ProgramEndsWithinMs);
    QVERIFY2(first.finished && first.exitCode == 0, first.errors.constData());
    QCOMPARE(first.messages(), QStringList());
    QVERIFY(first.json.value(QStringLiteral("loginShown")).toBool());
    QVERIFY2(refused().contains(NoReplace), qPrintable(refused().join(u' ')));
    const QList<QStringList> pass = h->query(QStringLiteral("SELECT mainpwd FROM pass"));
    QCOMPARE(pass.size(), 1);
    QCOMPARE(PasswordVerifier::Matches(pass[0][0], EntriesDatabase::DefaultMasterPassword()),
             PasswordVerifier::Match::Yes);
    const QString share = QFileInfo(h->dataFolder()).path();
    QCOMPARE(QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"Tessary", "Tessary Prefs", "Tessary.lock"}));

    // Links that lead nowhere at the locks' names are replaced by lock files with a plain rename, and
    // the copy that put them there holds them against a second start.
    const QStringList locks = {EntriesDatabase::LockFile(), EntriesDatabase::FolderLockFile()};
    for (const QString &lock : locks) {
        QFile::remove(lock);
        QVERIFY(QFile::link(QDir(m_runtime.path()).filePath(QStringLiteral("nowhere")), lock));
    }
    QProcess running;
    running.setProcessEnvironment(environment());
    running.setProgram(program("startup_actor"));
    running.start();
    QVERIFY(running.waitForStarted());
    const auto held = [&locks] {
        return faults::isLocked(locks[0]) && faults::isLocked(locks[1]);
    };
    QTRY_VERIFY_WITH_TIMEOUT(held() || running.state() == QProcess::NotRunning, ProgramEndsWithinMs);
    QVERIFY2(held(), running.readAllStandardOutput().constData());
    for (const QString &lock : locks)
        QVERIFY2(QFileInfo(lock).isFile() && !QFileInfo(lock).isSymLink(), qPrintable(lock));
    QVERIFY2(refused().contains(Exchange), qPrintable(refused().join(u' ')));

    const faults::ActorReport second =
        faults::runActor({program("startup_actor"), QStringLiteral("untillogin")}, environment(), ProgramEndsWithinMs);
    running.kill();
    running.waitForFinished();
    QVERIFY2(second.finished, second.errors.constData());
    QCOMPARE(second.messages(), QStringList{QStringLiteral("Tessary is already running.")});
    QVERIFY(!second.json.value(QStringLiteral("loginShown")).toBool());
}

void RenameFallbacksTest::backupAndRestore() {
    h->createDatabase();
    faults::addSampleEntries(*h);
    const QByteArray saved = faults::readFile(h->databaseFile());

    // The backup takes its name through a second link, which cannot replace anything.
    const faults::ActorReport backup =
        faults::runActor({program("backup_actor"), QStringLiteral("backup")}, environment(), ProgramEndsWithinMs);
    QVERIFY2(backup.finished && backup.exitCode == 0, backup.errors.constData());
    QCOMPARE(backup.messages().size(), 1);
    QVERIFY2(backup.messages()[0].startsWith(QStringLiteral("OK Backup created on your Desktop")),
             qPrintable(backup.messages()[0]));
    QVERIFY2(refused().contains(NoReplace), qPrintable(refused().join(u' ')));
    const QStringList desktop = QDir(h->desktop()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(desktop.size(), 1);
    const QString made = QDir(h->desktop()).filePath(desktop[0]);
    QVERIFY2(backup.messages()[0].contains(QStringLiteral("Filename: ") + desktop[0]), qPrintable(desktop[0]));
    QCOMPARE(faults::readFile(made), saved);

    // What changes after the backup is gone once it is restored.
    h->exec(QStringLiteral("DELETE FROM tessary"));
    QVERIFY(faults::readFile(h->databaseFile()) != saved);
    const faults::ActorReport restore = faults::runActor({program("backup_actor"), QStringLiteral("restore"), made},
                                                         environment(), ProgramEndsWithinMs);
    QVERIFY2(restore.finished && restore.exitCode == 0, restore.errors.constData());
    QCOMPARE(restore.messages().last(),
             QStringLiteral("Tessary will now exit\nRestart with restored databases password"));
    QCOMPARE(faults::readFile(h->databaseFile()), saved);
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"TSY.qdb"});
}

TESSARY_TEST_MAIN(RenameFallbacksTest)
#include "tst_renamefallbacks.moc"
