#include "app/App.h"
#include "app/Module1.h"
#include "mainwindow/MainMenuBar.h"
#include "platform/Database.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include "BuildSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

class StartupTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void firstRunCreatesPreferencesAndDatabase();
    void databaseHoldsExactlyTheThreeTables();
    void databaseOpensWithTheStandardTool();
    void secondStartChangesNothing();
    void dataFolderWithoutDatabaseCreatesNothing();
    void uncreatableDatabaseIsReported();
    void menuBarIsInstalledBeforeAnyWindow();

private:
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
    QVERIFY(Module1::Db->IsConnected());

    QFile db(h->databaseFile());
    QVERIFY(db.open(QIODevice::ReadOnly));
    QVERIFY(!db.read(16).startsWith("SQLite format 3"));
    QCOMPARE(testing::Harness::mode(h->databaseFile()), 0600);
    QCOMPARE(testing::Harness::mode(h->dataFolder()), 0700);
}

void StartupTest::databaseHoldsExactlyTheThreeTables() {
    App::Instance()->Event_Open();
    Module1::Db->Close();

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
    QVERIFY(PasswordVerifier::Matches(verifier, QStringLiteral("5079")));
    QVERIFY(!PasswordVerifier::Matches(verifier, QStringLiteral("5079 ")));
    QVERIFY(!PasswordVerifier::Matches(verifier, QStringLiteral("507")));
}

void StartupTest::databaseOpensWithTheStandardTool() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (tool.isEmpty())
        QSKIP("the sqlcipher command-line tool is not installed");
    App::Instance()->Event_Open();
    Module1::Db->Close();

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
}

void StartupTest::menuBarIsInstalledBeforeAnyWindow() {
    QCOMPARE(App::Instance()->ApplicationMenuBar(), static_cast<platform::MenuBar *>(MainMenuBar::Instance()));
    QCOMPARE(MainMenuBar::Instance(), MainMenuBar::Instance());
}

TESSARY_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
