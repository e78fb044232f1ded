#include "access/LoginForm.h"
#include "app/App.h"
#include "app/Module1.h"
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

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Caps this process's address space a little above what it holds now, so that a large allocation
// (the 64 MiB of an Argon2id verifier) fails for real while the small ones around it still succeed.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(rlim_t headroom) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &m_saved) != 0)
            return;
        const rlim_t used = rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
        rlimit cap = m_saved;
        cap.rlim_cur = used + headroom;
        m_active = used > 0 && (m_saved.rlim_max == RLIM_INFINITY || cap.rlim_cur <= m_saved.rlim_max) &&
                   setrlimit(RLIMIT_AS, &cap) == 0;
    }
    ~AddressSpaceCap() {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_saved);
    }
    bool active() const { return m_active; }

private:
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
    void uncreatableDatabaseIsReported();
    void verifierThatCannotBeMadeFailsTheCreation();
    void unfinishedCreationIsClearedAwayAtStart();
    void menuBarIsInstalledBeforeAnyWindow();

private:
    // Everything in the application-data folder, hidden names too.
    static QStringList applicationData() {
        QStringList names = QDir(platform::ApplicationDataFolder())
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    // The database as a first run leaves it: three tables, and the default master password's verifier.
    void checkFreshDatabase() {
        QCOMPARE(h->query(QStringLiteral("SELECT name FROM sqlite_master ORDER BY rowid")),
                 (QList<QStringList>{{"tessary"}, {"telephone"}, {"pass"}}));
        const QList<QStringList> pass = h->query(QStringLiteral("SELECT Code2, mainpwd FROM pass"));
        QCOMPARE(pass.size(), 1);
        QCOMPARE(pass[0][0], QStringLiteral("1"));
        QCOMPARE(PasswordVerifier::Matches(pass[0][1], EntriesDatabase::DefaultMasterPassword()),
                 PasswordVerifier::Match::Yes);
    }
    static QByteArray digest(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }
};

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
    QVERIFY(!db.read(16).startsWith("SQLite format 3"));
    QCOMPARE(testing::Harness::mode(h->databaseFile()), 0600);
    QCOMPARE(testing::Harness::mode(h->dataFolder()), 0700);
}

void StartupTest::databaseHoldsExactlyTheThreeTables() {
    App::Instance()->Event_Open();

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
    QVERIFY2(verifier.startsWith(QLatin1String("$argon2id$")), qPrintable(verifier));
    QVERIFY(!verifier.contains(QLatin1String(BuildSettings::DefaultMasterPassword)));
    QCOMPARE(PasswordVerifier::Matches(verifier, QStringLiteral("5079")), PasswordVerifier::Match::Yes);
    QCOMPARE(PasswordVerifier::Matches(verifier, QStringLiteral("5079 ")), PasswordVerifier::Match::No);
    QCOMPARE(PasswordVerifier::Matches(verifier, QStringLiteral("507")), PasswordVerifier::Match::No);
}

void StartupTest::databaseOpensWithTheStandardTool() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (tool.isEmpty())
        QSKIP("the sqlcipher command-line tool is not installed");
    App::Instance()->Event_Open();

    QProcess sqlcipher;
    sqlcipher.start(tool, {h->databaseFile()});
    QVERIFY(sqlcipher.waitForStarted());
    sqlcipher.write("PRAGMA key = '" + QByteArray(BuildSettings::DatabaseKey) +
                    "';\nSELECT name FROM sqlite_master ORDER BY name;\n");
    sqlcipher.closeWriteChannel();
    QVERIFY(sqlcipher.waitForFinished());
    QCOMPARE(sqlcipher.readAllStandardOutput(), QByteArray("pass\ntelephone\ntessary\n"));
}

void StartupTest::secondStartChangesNothing() {
    App::Instance()->Event_Open();
    Module1::Db.reset();
    const QByteArray prefsBefore = digest(h->prefsFile());
    const QByteArray dbBefore = digest(h->databaseFile());

    App::Instance()->Event_Open();
    QVERIFY(!Module1::Db); // only the login window sets it on later starts
    QCOMPARE(digest(h->prefsFile()), prefsBefore);
    QCOMPARE(digest(h->databaseFile()), dbBefore);
}

void StartupTest::dataFolderWithoutDatabaseCreatesNothing() {
    QVERIFY(QDir().mkpath(h->dataFolder()));
    App::Instance()->Event_Open();
    QVERIFY(!QFile::exists(h->databaseFile()));
    QVERIFY(!Module1::Db);
    QVERIFY(QDir(h->dataFolder()).isEmpty());
}

void StartupTest::uncreatableDatabaseIsReported() {
    // A file where the data folder belongs: neither the folder nor the database can be made.
    const QString share = h->home() + QStringLiteral("/.local/share");
    QVERIFY(QDir(share).removeRecursively());
    QFile blocker(share);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    App::Instance()->Event_Open();
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("Error - Unable To Create Database")});

    // The login window that follows has nothing to add: it ends the program without a word of its own.
    QPointer<LoginForm> login = platform::ImplicitInstance<LoginForm>();
    QVERIFY(!login || login->IsClosed());
    QCOMPARE(h->takeMessages(), QStringList());
    QCOMPARE(h->quitCodes, QList<int>{0});

    // Once the way is free, the next start is a first run that succeeds.
    QVERIFY(QFile::remove(share));
    App::Instance()->Event_Open();
    QCOMPARE(h->takeMessages(), QStringList());
    checkFreshDatabase();
}

void StartupTest::verifierThatCannotBeMadeFailsTheCreation() {
    App::Instance()->WritePrefs();
    {
        // Room for the database, not for the verifier's 64 MiB.
        AddressSpaceCap cap(24 << 20);
        if (!cap.active())
            QSKIP("the address space cannot be capped here");
        App::Instance()->Event_Open();
    }
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("Error - Unable To Create Database")});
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
    QVERIFY(QFile::link(elsewhere, share.filePath(QStringLiteral(".Tessary.new-link"))));
    QFile lock(share.filePath(QStringLiteral("Tessary.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();

    App::Instance()->Event_Open();
    QCOMPARE(h->takeMessages(), QStringList());
    QVERIFY(!QFileInfo::exists(killed));
    QVERIFY(QFileInfo(running.Path()).isDir());
    QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/kept.txt")));
    QStringList expected{QFileInfo(running.Path()).fileName(), ".Tessary.new-link", "Tessary", "Tessary Prefs",
                         "Tessary.lock"};
    expected.sort();
    QCOMPARE(applicationData(), expected);
    checkFreshDatabase();
}

void StartupTest::menuBarIsInstalledBeforeAnyWindow() {
    QCOMPARE(App::Instance()->ApplicationMenuBar(), static_cast<platform::MenuBar *>(MainMenuBar::Instance()));
    QCOMPARE(MainMenuBar::Instance(), MainMenuBar::Instance());
}

TESSARY_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
