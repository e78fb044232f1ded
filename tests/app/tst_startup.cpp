/*
 * Tests of start-up through App::Instance()->Event_Open(), which on a first run writes the
 * preferences file and builds the database in a staging folder before moving it into the data
 * folder, and on later runs changes nothing. Failures are checked by Event_Open's false result,
 * the messages it reports and the files it leaves untouched. Some tests run the real program or a
 * start-up actor as a child process, so that exit codes and relative environment paths behave as
 * they would for a user. Other tests plant leftover staging, backup and restore names and check
 * that the start-up clean-up removes only the exact names it makes.
 */
#include "access/LoginForm.h"
#include "app/App.h"
#include "app/Module1.h"
#include "faults/FaultFixture.h"
#include "mainwindow/MainMenuBar.h"
#include "platform/Database.h"
#include "platform/Folders.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "store/StagingFolder.h"
#include "support/TestCase.h"

#include "BuildSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Caps this process's address space a little above what it holds now, so that a large allocation
// (the 64 MiB of an Argon2id verifier) fails for real while the small ones around it still succeed.
class AddressSpaceCap {
public:
    // Reads the process's current address-space size and sets the soft RLIMIT_AS to that size plus
    // headroom. If statm cannot be opened or the old limit cannot be read, it returns with the cap
    // inactive and nothing changed.
    explicit AddressSpaceCap(rlim_t headroom) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &m_saved) != 0)
            return;
        // The first field of statm is the total program size in pages. For example, "50000 ..."
        // with 4096-byte pages gives 204,800,000 bytes in use.
        const rlim_t used = rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
        rlimit cap = m_saved;
        cap.rlim_cur = used + headroom;
        // The cap is applied only when a size was read, the new soft limit does not exceed a
        // finite hard limit, and setrlimit succeeds. Otherwise active() reports false so that the
        // caller can skip the test.
        m_active = used > 0 && (m_saved.rlim_max == RLIM_INFINITY || cap.rlim_cur <= m_saved.rlim_max) &&
                   setrlimit(RLIMIT_AS, &cap) == 0;
    }
    // Restores the saved limit only if this object lowered it, so the cap lasts exactly as long as
    // the object's scope.
    ~AddressSpaceCap() {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_saved);
    }
    bool active() const { return m_active; }

private:
    // The limits as found before capping, restored by the destructor.
    rlimit m_saved{};
    bool m_active = false;
};

} // namespace

class StartupTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void firstRunCreatesPreferencesAndDatabase();
    void databaseHoldsExactlyTheThreeTables();
    void databaseOpensWithTheStandardTool();
    void secondStartChangesNothing();
    void dataFolderWithoutDatabaseCreatesNothing();
    void uncreatableDatabaseIsReported_data();
    void uncreatableDatabaseIsReported();
    void failedFirstRunEndsTheStart();
    void unreachableDataHomeIsReportedWithItsReason();
    void relativeDataHomeIsIgnored();
    void verifierThatCannotBeMadeFailsTheCreation();
    void unfinishedCreationIsClearedAwayAtStart();
    void onlyWhatTheCreationLeftIsRemoved_data();
    void onlyWhatTheCreationLeftIsRemoved();
    void leftoverNamesEndAfterTheirSixCharacters_data();
    void leftoverNamesEndAfterTheirSixCharacters();
    void menuBarIsInstalledBeforeAnyWindow();

private:
    // Everything in the application-data folder, hidden names too.
    static QStringList applicationData() {
        // Hidden and System are included so that dot-named staging folders and links are listed.
        // Sorting makes the comparison independent of directory order.
        QStringList names = QDir(platform::ApplicationDataFolder())
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    // The database as a first run leaves it: three tables, and the default master password's verifier.
    void checkFreshDatabase() {
        // Ordering by rowid gives the order in which the tables were created.
        QCOMPARE(h->query(QStringLiteral("SELECT name FROM sqlite_master ORDER BY rowid")),
                 (QList<QStringList>{{"tessary"}, {"telephone"}, {"pass"}}));
        const QList<QStringList> pass = h->query(QStringLiteral("SELECT Code2, mainpwd FROM pass"));
        QCOMPARE(pass.size(), 1);
        QCOMPARE(pass[0][0], QStringLiteral("1"));
        // There is exactly one pass row, with key 1, and its verifier must accept the default
        // master password.
        QCOMPARE(PasswordVerifier::Matches(pass[0][1], EntriesDatabase::DefaultMasterPassword()),
                 PasswordVerifier::Match::Yes);
    }
    static QByteArray digest(const QString &path) {
        QFile f(path);
        // An unreadable or missing file gives an empty array, so two missing files compare as
        // equal.
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }
};

// The first run writes four preference lines: tips ticked, window width, window height and list
// size. The same values must also be loaded into Module1.
void StartupTest::firstRunCreatesPreferencesAndDatabase() {
    App::Instance()->Event_Open();

    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QCOMPARE(prefs.readAll(), QByteArray("1\n1101\n634\n13\n"));
    QCOMPARE(Module1::PrefsTipsTicked, qint64(1));
    QCOMPARE(Module1::PrefsMainWindowWidth, qint64(1101));
    QCOMPARE(Module1::PrefsMainWindowHeight, qint64(634));
    QCOMPARE(Module1::PrefsListboxSize, QStringLiteral("13"));

    QVERIFY(Module1::Db);
    QCOMPARE(Module1::Db->DatabaseFile, h->databaseFile());
    // Built aside and moved into place: nothing of the building is left beside it.
    QCOMPARE(applicationData(), (QStringList{"Tessary", "Tessary Prefs"}));
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"TSY.qdb"});

    QFile db(h->databaseFile());
    QVERIFY(db.open(QIODevice::ReadOnly));
    // The file must not start with the plain SQLite header, so the database is not stored as an
    // ordinary unencrypted SQLite file.
    QVERIFY(!db.read(16).startsWith("SQLite format 3"));
    // The database file is readable and writable by its owner only, and the data folder is
    // accessible by its owner only.
    QCOMPARE(testing::Harness::mode(h->databaseFile()), 0600);
    QCOMPARE(testing::Harness::mode(h->dataFolder()), 0700);
}

void StartupTest::databaseHoldsExactlyTheThreeTables() {
    App::Instance()->Event_Open();

    // The schema text is compared exactly, column types and their letter case included.
    QCOMPARE(h->query(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY rowid")),
             (QList<QStringList>{
                 {"tessary", "CREATE TABLE tessary (c1 INTEGER PRIMARY KEY, info1 VARCHAR, website1 VARCHAR, "
                             "username1 VARCHAR, password1 VARCHAR, dateentered1 VARCHAR)"},
                 {"telephone", "CREATE TABLE telephone (c2 INTEGER PRIMARY KEY, tname1 VARCHAR, tadd1 VARCHAR, "
                               "temail1 VARCHAR, thomephone1 VARCHAR, tmobile1 VARCHAR)"},
                 {"pass", "CREATE TABLE pass (Code2 INTEGER PRIMARY KEY, mainpwd varchar)"},
             }));
    QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary")), (QList<QStringList>{{"0"}}));
    QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM telephone")), (QList<QStringList>{{"0"}}));

    const QList<QStringList> pass = h->query(QStringLiteral("SELECT Code2, mainpwd FROM pass"));
    QCOMPARE(pass.size(), 1);
    QCOMPARE(pass[0][0], QStringLiteral("1"));
    const QString verifier = pass[0][1];
    // The stored value is an Argon2id encoded string, not the password in clear.
    QVERIFY2(verifier.startsWith(QLatin1String("$argon2id$")), qPrintable(verifier));
    QVERIFY(!verifier.contains(QLatin1String(BuildSettings::DefaultMasterPassword)));
    // Matching is exact: a trailing space or a missing last digit is rejected.
    QCOMPARE(PasswordVerifier::Matches(verifier, QStringLiteral("5079")), PasswordVerifier::Match::Yes);
    QCOMPARE(PasswordVerifier::Matches(verifier, QStringLiteral("5079 ")), PasswordVerifier::Match::No);
    QCOMPARE(PasswordVerifier::Matches(verifier, QStringLiteral("507")), PasswordVerifier::Match::No);
}

void StartupTest::databaseOpensWithTheStandardTool() {
    // The test is skipped where the tool is absent, so it only runs where the database can be
    // opened independently of the program.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (tool.isEmpty())
        QSKIP("the sqlcipher command-line tool is not installed");
    App::Instance()->Event_Open();

    QProcess sqlcipher;
    sqlcipher.start(tool, {h->databaseFile()});
    QVERIFY(sqlcipher.waitForStarted());
    // The key and the query go in on standard input; the tool lists the names sorted by name, not
    // by creation order.
    sqlcipher.write("PRAGMA key = '" + QByteArray(BuildSettings::DatabaseKey) +
                    "';\nSELECT name FROM sqlite_master ORDER BY name;\n");
    // Closing the input ends the tool's session, so waitForFinished can return.
    sqlcipher.closeWriteChannel();
    QVERIFY(sqlcipher.waitForFinished());
    QCOMPARE(sqlcipher.readAllStandardOutput(), QByteArray("pass\ntelephone\ntessary\n"));
}

void StartupTest::secondStartChangesNothing() {
    App::Instance()->Event_Open();
    // Clearing Db after the first run lets the test see whether the second start sets it again.
    Module1::Db.reset();
    // The SHA-256 digests compare the whole contents of both files, byte for byte.
    const QByteArray prefsBefore = digest(h->prefsFile());
    const QByteArray dbBefore = digest(h->databaseFile());

    App::Instance()->Event_Open();
    QVERIFY(!Module1::Db); // only the login window sets it on later starts
    QCOMPARE(digest(h->prefsFile()), prefsBefore);
    QCOMPARE(digest(h->databaseFile()), dbBefore);
}

void StartupTest::dataFolderWithoutDatabaseCreatesNothing() {
    // An existing but empty data folder is not treated as a first run, so no database is built
    // inside it.
    QVERIFY(QDir().mkpath(h->dataFolder()));
    App::Instance()->Event_Open();
    QVERIFY(!QFile::exists(h->databaseFile()));
    QVERIFY(!Module1::Db);
    QVERIFY(QDir(h->dataFolder()).isEmpty());
}

void StartupTest::uncreatableDatabaseIsReported_data() {
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<QString>("message"); // <file>: the file in the way
    const QString cannotCreate = QStringLiteral("Error - Unable To Create Database\n<file> is a file, not a folder");
    // Something at the data folder's name is no first run: it is named as what it is.
    QTest::newRow("a file named Tessary") << "data folder"
                                          << "Tessary's data folder is not a folder:\n<file>";
    QTest::newRow("a file where ~/.local/share belongs") << "share" << cannotCreate;
    QTest::newRow("XDG_DATA_HOME names a file") << "data home" << cannotCreate;
}

// A file where a folder must be made: the message says which and why, the file is left as it
// was, and start-up ends there.
void StartupTest::uncreatableDatabaseIsReported() {
    QFETCH(QString, inTheWay);
    QFETCH(QString, message);
    const QString share = h->home() + QStringLiteral("/.local/share");
    QString file = h->dataFolder();
    // The share folder is removed so that a plain file can take its name.
    if (inTheWay == u"share") {
        QVERIFY(QDir(share).removeRecursively());
        file = share;
    } else if (inTheWay == u"data home") {
        file = h->home() + QStringLiteral("/data-home");
        // XDG_DATA_HOME now names a path that is about to become a file.
        qputenv("XDG_DATA_HOME", QFile::encodeName(file));
    }
    QFile blocker(file);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    QCOMPARE(blocker.write("my own notes\n"), qint64(13));
    blocker.close();
    // Mode 0644 is set here so that the later check proves the start-up did not change the file's
    // permissions.
    QVERIFY(blocker.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    QVERIFY2(!App::Instance()->Event_Open(), "start-up went on");
    QCOMPARE(h->takeMessages(), QStringList{message.replace(QStringLiteral("<file>"), file)});
    // Db is either unset or does not point at the blocking file.
    QVERIFY(!Module1::Db || Module1::Db->DatabaseFile != file);
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(testing::Harness::mode(file), 0644);
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("my own notes\n"));
    kept.close();

    // Once the way is free, the next start is a first run that succeeds.
    QVERIFY(QFile::remove(file));
    // XDG_DATA_HOME is pointed at the share path. In the "share" row that folder was removed, so
    // the first run must create it again.
    qputenv("XDG_DATA_HOME", QFile::encodeName(share));
    QVERIFY(App::Instance()->Event_Open());
    QCOMPARE(h->takeMessages(), QStringList());
    checkFreshDatabase();
}

// The real start-up after a failed first run: the message, and the end with exit code 1; no login
// window follows, as there is nothing to log in to.
void StartupTest::failedFirstRunEndsTheStart() {
    // A link that leads nowhere: no data folder, and none can be made where it points.
    const QString nowhere = h->home() + QStringLiteral("/gone");
    // A dangling symbolic link sits where the data folder belongs.
    QVERIFY(QFile::link(nowhere, h->dataFolder()));
    QTemporaryDir runtime;
    QProcess start;
    // The actor runs start-up in its own process, with the environment built for this test and a
    // temporary runtime folder.
    start.setProcessEnvironment(faults::programEnvironment(*h, runtime.path()));
    start.start(QCoreApplication::applicationDirPath() + QStringLiteral("/startup_actor"), QStringList());
    QVERIFY(start.waitForStarted());
    // The wait lasts up to 60 seconds; a process still running is killed so that it does not
    // outlive the test.
    const bool ended = start.waitForFinished(60000);
    if (!ended) {
        start.kill();
        start.waitForFinished();
    }
    QVERIFY2(ended, "start-up went on");
    QCOMPARE(start.exitStatus(), QProcess::NormalExit);
    QCOMPARE(start.exitCode(), 1);
    // The actor reports the messages it was shown as a JSON object on standard output.
    const QJsonObject report = QJsonDocument::fromJson(start.readAllStandardOutput()).object();
    QCOMPARE(report.value(QStringLiteral("messages")).toArray(),
             QJsonArray{QStringLiteral("Error - Unable To Create Database\n") + h->dataFolder() +
                        QStringLiteral(" is a link to ") + nowhere + QStringLiteral(", which is not there")});
    // The link's target must not have been created.
    QVERIFY(!QFileInfo::exists(nowhere));
}

// A folder on the way that the system cannot look into: the message names it with the system's
// reason for it.
void StartupTest::unreachableDataHomeIsReportedWithItsReason() {
    const QString loop = h->home() + QStringLiteral("/loop");
    // A link that points at itself makes any path through it fail with ELOOP.
    QVERIFY(QFile::link(loop, loop));
    qputenv("XDG_DATA_HOME", QFile::encodeName(loop + QStringLiteral("/share")));

    QVERIFY2(!App::Instance()->Event_Open(), "start-up went on");
    // The reason is the system's own text for ELOOP, decoded as local 8-bit.
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("Error - Unable To Create Database\n") + loop +
                                            QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ELOOP))});
    QVERIFY(QFileInfo(loop).isSymLink());
}

void StartupTest::verifierThatCannotBeMadeFailsTheCreation() {
    // The preferences are written first, so only the database is left to create and the
    // preferences file is the only entry that survives.
    App::Instance()->WritePrefs();
    {
        // Room for the database, not for the verifier's 64 MiB.
        AddressSpaceCap cap(24 << 20);
        if (!cap.active())
            QSKIP("the address space cannot be capped here");
        // The start runs inside the block, so the cap is lifted before the checks and before the
        // second start.
        App::Instance()->Event_Open();
    }
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("Error - Unable To Create Database\n") + h->dataFolder() +
                                            QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOMEM))});
    // The failed creation leaves no data folder and no staging folder behind.
    QCOMPARE(applicationData(), QStringList{"Tessary Prefs"});

    // With the memory back, the next start is a first run again.
    App::Instance()->Event_Open();
    QCOMPARE(h->takeMessages(), QStringList());
    checkFreshDatabase();
}

void StartupTest::unfinishedCreationIsClearedAwayAtStart() {
    const QDir share(platform::ApplicationDataFolder());
    // What a first run killed half-way leaves: a staging folder that no process holds.
    const QString killed = share.filePath(QStringLiteral(".Tessary.new-k1ll3d"));
    QVERIFY(share.mkpath(killed));
    for (const char *name : {"TSY.qdb", "TSY.qdb-journal"}) {
        QFile part(QDir(killed).filePath(QLatin1String(name)));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(3000, 'x'));
    }
    // Left alone: one a running first run holds, a link of that name, and the neighbours.
    StagingFolder running(h->dataFolder());
    QVERIFY(!running.Path().isEmpty());
    const QString elsewhere = h->home() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    QFile kept(elsewhere + QStringLiteral("/kept.txt"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    // A link with a staging-like name that points elsewhere: removing it must not reach kept.txt
    // behind it.
    QVERIFY(QFile::link(elsewhere, share.filePath(QStringLiteral(".Tessary.new-link"))));
    QFile lock(share.filePath(QStringLiteral("Tessary.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();

    App::Instance()->Event_Open();
    QCOMPARE(h->takeMessages(), QStringList());
    QVERIFY(!QFileInfo::exists(killed));
    QVERIFY(QFileInfo(running.Path()).isDir());
    QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/kept.txt")));
    // Everything except the killed staging folder survives, alongside the newly made Tessary
    // folder.
    QStringList expected{QFileInfo(running.Path()).fileName(), ".Tessary.new-link", "Tessary", "Tessary Prefs",
                         "Tessary.lock"};
    expected.sort();
    QCOMPARE(applicationData(), expected);
    checkFreshDatabase();
}

void StartupTest::menuBarIsInstalledBeforeAnyWindow() {
    // The application's menu bar is the MainMenuBar instance, and repeated calls to Instance give
    // the same object.
    QCOMPARE(App::Instance()->ApplicationMenuBar(), static_cast<platform::MenuBar *>(MainMenuBar::Instance()));
    QCOMPARE(MainMenuBar::Instance(), MainMenuBar::Instance());
}

// The real program, started from two working folders with a relative XDG_DATA_HOME: both starts
// use the one database in ~/.local/share, and nothing is made under either working folder.
void StartupTest::relativeDataHomeIsIgnored() {
    QTemporaryDir runtime;
    QProcessEnvironment env = faults::programEnvironment(*h, runtime.path());
    // The relative value must be ignored, falling back to ~/.local/share.
    env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("rel/share"));
    const QString share = h->home() + QStringLiteral("/.local/share");
    const QStringList works{h->home() + QStringLiteral("/work1"), h->home() + QStringLiteral("/work2")};
    for (const QString &work : works) {
        QVERIFY(QDir().mkpath(work));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work);
        // The program's output is discarded; only files and locks are observed.
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(QProcess::nullDevice());
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary"), QStringList());
        QVERIFY(program.waitForStarted());
        // Its login window is next once it holds its lock and has a database to open.
        const auto started = [&] {
            for (const QString &data : {share, work + QStringLiteral("/rel/share")}) {
                if (faults::isLocked(data + QStringLiteral("/Tessary.lock")) &&
                    QFile::exists(data + QStringLiteral("/Tessary/TSY.qdb")))
                    return true;
            }
            return false;
        };
        // The check is retried for up to 60 seconds, then the program is killed.
        QTRY_VERIFY_WITH_TIMEOUT(started(), 60000);
        program.kill();
        program.waitForFinished();
    }
    QVERIFY(QFile::exists(h->databaseFile()));
    // Neither working folder may gain anything, such as a rel/share tree.
    for (const QString &work : works)
        QVERIFY2(QDir(work).isEmpty(), qPrintable(work + QStringLiteral(" holds something")));
}

void StartupTest::onlyWhatTheCreationLeftIsRemoved_data() {
    QTest::addColumn<QString>("name");
    // For example, "old/" makes a folder old holding a folder inner, and "->TSY.qdb" makes TSY.qdb
    // a link to elsewhere.qdb.
    QTest::addColumn<QStringList>("contents"); // a trailing / makes a folder, -> a link
    QTest::addColumn<bool>("removed");
    const QStringList made{"TSY.qdb", "TSY.qdb-journal"};
    // Only a six-character suffix of letters and digits holding nothing but TSY.qdb and its
    // journal, or less, is removed.
    QTest::newRow("what the creation makes") << ".Tessary.new-k1lL3d" << made << true;
    QTest::newRow("the database alone") << ".Tessary.new-ABCxyz" << QStringList{"TSY.qdb"} << true;
    QTest::newRow("nothing yet") << ".Tessary.new-090909" << QStringList() << true;
    QTest::newRow("a name the program never makes, with the user's notes")
        << ".Tessary.new-my old data" << QStringList{"TSY.qdb", "notes.txt"} << false;
    QTest::newRow("a name the program never makes, with only a database")
        << ".Tessary.new-my old data" << QStringList{"TSY.qdb"} << false;
    QTest::newRow("five characters") << ".Tessary.new-abcde" << made << false;
    QTest::newRow("seven characters") << ".Tessary.new-abcdefg" << made << false;
    // These rows differ from a removable one in a single respect each: length, an underscore, a
    // trailing line break, or extra contents.
    QTest::newRow("a character mkdtemp never uses") << ".Tessary.new-abc_ef" << made << false;
    QTest::newRow("a line break after six characters") << ".Tessary.new-abcdef\n" << made << false;
    QTest::newRow("the program's name, with a notes file")
        << ".Tessary.new-a1b2c3" << (made + QStringList{"notes.txt"}) << false;
    QTest::newRow("the program's name, with a folder")
        << ".Tessary.new-a1b2c3" << QStringList{"TSY.qdb", "old/"} << false;
    QTest::newRow("the program's name, the database a link")
        << ".Tessary.new-a1b2c3" << QStringList{"->TSY.qdb"} << false;
}

// The clean-up at start takes only what a first run killed half-way leaves: a folder of exactly
// the name it makes, holding nothing but the database and its journal; the rest stays whole.
void StartupTest::onlyWhatTheCreationLeftIsRemoved() {
    QFETCH(QString, name);
    QFETCH(QStringList, contents);
    QFETCH(bool, removed);
    const QDir share(platform::ApplicationDataFolder());
    const QString folder = share.filePath(name);
    const QString elsewhere = h->home() + QStringLiteral("/elsewhere.qdb");
    QVERIFY(share.mkpath(folder));
    QFile target(elsewhere);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.close();
    for (const QString &entry : contents) {
        // The markers are stripped to get the entry name: "->TSY.qdb" gives TSY.qdb and "old/"
        // gives old.
        const QString path = QDir(folder).filePath(QString(entry).remove(QStringLiteral("->")).remove(u'/'));
        if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
        } else if (entry.startsWith(QStringLiteral("->"))) {
            QVERIFY(QFile::link(elsewhere, path));
        } else {
            QFile part(path);
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write(QByteArray(3000, 'x'));
        }
    }
    // The listing is taken before the start, so a kept folder can be compared entry for entry.
    const QStringList before =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    QVERIFY(App::Instance()->Event_Open());
    QCOMPARE(h->takeMessages(), QStringList());
    if (removed) {
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
        for (const QString &entry : contents) {
            if (entry.endsWith(u'/'))
                QVERIFY(QFileInfo(QDir(folder).filePath(entry) + QStringLiteral("inner")).isDir());
            else if (!entry.startsWith(QStringLiteral("->")))
                QCOMPARE(QFileInfo(QDir(folder).filePath(entry)).size(), qint64(3000));
        }
    }
    // The link's target must survive, whether the folder was removed or kept.
    QVERIFY(QFile::exists(elsewhere));
    checkFreshDatabase();
}

void StartupTest::leftoverNamesEndAfterTheirSixCharacters_data() {
    QTest::addColumn<QString>("folder"); // desktop, home, data
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    // Both names end in six letters and digits, the forms the clean-up removes.
    const QString backup = QStringLiteral(".TSYBackup-2020-1-1-000-05.qdb.partial-Ab3dE9");
    const QString restore = QStringLiteral(".TSY.qdb.restore-abcdef");
    QTest::newRow("a backup's, on the Desktop") << "desktop" << backup << true;
    QTest::newRow("a backup's, in the home folder") << "home" << backup << true;
    QTest::newRow("a restore's, beside the database") << "data" << restore << true;
    QTest::newRow("a backup's and a line break, on the Desktop") << "desktop" << backup + u'\n' << false;
    QTest::newRow("a backup's and a line break, in the home folder") << "home" << backup + u'\n' << false;
    QTest::newRow("a restore's and a line break, beside the database") << "data" << restore + u'\n' << false;
}

// The clean-up's names end exactly after their six letters or digits: a name with anything after
// them, a line break too, is one the program never makes and is the user's.
void StartupTest::leftoverNamesEndAfterTheirSixCharacters() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, removed);
    // The database exists beforehand, so this start exercises the clean-up rather than a first
    // run.
    h->createDatabase();
    // The folder column selects where the file is planted: the Desktop, the home folder, or the
    // data folder.
    const QString where = folder == u"desktop" ? h->desktop() : folder == u"home" ? h->home() : h->dataFolder();
    QVERIFY(QDir().mkpath(where));
    const QString path = QDir(where).filePath(name);
    QVERIFY(faults::writeFile(path, "the user's own\n"));

    QVERIFY(App::Instance()->Event_Open());

    QCOMPARE(h->takeMessages(), QStringList());
    // A file that is kept must also keep its contents.
    QCOMPARE(QFileInfo::exists(path), !removed);
    if (!removed)
        QCOMPARE(faults::readFile(path), QByteArray("the user's own\n"));
}

TESSARY_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
