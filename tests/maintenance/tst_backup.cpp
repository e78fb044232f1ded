/*
 * Checks backing up and restoring the database through the main window's toolbar, its menu and the
 * free RestoreDatabase function. Backups are named from the clock set for the test and must copy
 * the live file byte for byte with mode 0600, without overwriting an existing file. Restores go
 * through a file dialog and then a warning. They either refuse, leaving the live file unchanged,
 * or replace it and request an exit. backupAt makes a backup and checks its message, and
 * checkLiveFileUnchanged is the shared check after every refused or abandoned restore.
 */
#include "MaintenanceFixture.h"
#include "maintenance/Restore.h"
#include "mainwindow/MainToolbar.h"
#include "platform/Database.h"
#include "platform/MenuBar.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Success text for a backup placed on the desktop.
QString backupMessage(const QString &name) {
    return QStringLiteral("OK Backup created on your Desktop\n\nFilename: ") + name +
           QStringLiteral("\n\nTHIS FILE IS ENCRYPTED");
}

// The question shown after a file is chosen and before anything is restored.
const QString RestoreWarning = QStringLiteral("This will delete the current Tessary database\n\nYou will need to know "
                                              "the password\nfor the restored database...continue?");

} // namespace

class BackupTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void backupIsNamedByTheClock_data();
    void backupIsNamedByTheClock();
    void backupNeverReplacesAFile();
    void failedBackupSaysSo();
    void restoreCancelledOrAnsweredNo_data();
    void restoreCancelledOrAnsweredNo();
    void restoreRefusesWhatIsNoBackup_data();
    void restoreRefusesWhatIsNoBackup();
    void restoreRefusesTheLiveFile();
    void restoreOfABackupUnderAnotherMasterPassword();
    void restoreThroughALinkReplacesTheFileItLeadsTo();
    void withoutADesktopTheHomeFolderIsUsed();

private:
    QString backupAt(const QDateTime &when);
    void checkLiveFileUnchanged(const QByteArray &before);
};

QString BackupTest::backupAt(const QDateTime &when) {
    // The name depends on this clock, so it must be set before the backup.
    h->setNow(when);
    fixture::mainWindow()->BackupDatabase();
    // Month, day and hour carry no padding, while minute and second get two digits: 9:05:07 gives
    // ...-905-07.qdb.
    const QString name = QStringLiteral("TSYBackup-%1-%2-%3-%4%5-%6.qdb")
                             .arg(when.date().year())
                             .arg(when.date().month())
                             .arg(when.date().day())
                             .arg(when.time().hour())
                             .arg(when.time().minute(), 2, 10, QLatin1Char('0'))
                             .arg(when.time().second(), 2, 10, QLatin1Char('0'));
    const QStringList messages = h->takeMessages();
    // QCOMPARE returns from the function it sits in, which must return void; the lambda gives it
    // one, and a failure still marks the test as failed.
    [&] {
        QCOMPARE(messages, QStringList{backupMessage(name)});
    }();
    // The path is returned even when the message check failed.
    return QDir(h->desktop()).filePath(name);
}

void BackupTest::checkLiveFileUnchanged(const QByteArray &before) {
    QCOMPARE(fixture::readFile(h->databaseFile()), before);
    // Only the live file is in the data folder, so no copy or temporary file was left behind.
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::Files), QStringList{"TSY.qdb"});
    // No exit was requested.
    QCOMPARE(h->quitCodes, QList<int>());
}

void BackupTest::backupIsNamedByTheClock_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("9:05:07") << QDateTime(QDate(2020, 3, 7), QTime(9, 5, 7)) << "TSYBackup-2020-3-7-905-07.qdb"
                             << false;
    QTest::newRow("23:59:59") << QDateTime(QDate(2020, 12, 31), QTime(23, 59, 59)) << "TSYBackup-2020-12-31-2359-59.qdb"
                              << true;
    // At hour 0 the hour is "0" and the minute "00", giving 000-05.
    QTest::newRow("0:00:05") << QDateTime(QDate(2020, 1, 1), QTime(0, 0, 5)) << "TSYBackup-2020-1-1-000-05.qdb"
                             << false;
    // Two-digit hours run straight into the minute: 1005.
    QTest::newRow("10:05:30") << QDateTime(QDate(2020, 3, 7), QTime(10, 5, 30)) << "TSYBackup-2020-3-7-1005-30.qdb"
                              << true;
    QTest::newRow("1:05:30") << QDateTime(QDate(2020, 3, 7), QTime(1, 5, 30)) << "TSYBackup-2020-3-7-105-30.qdb"
                             << false;
}

void BackupTest::backupIsNamedByTheClock() {
    QFETCH(QDateTime, now);
    QFETCH(QString, name);
    QFETCH(bool, fromMenu);
    h->createDatabase();
    fixture::addPassword(*h, {"Bank", "bank.example", "me", "secret", "today"});
    h->setNow(now);
    // Sheet 1 is current, showing that the backup does not depend on the tab.
    Orvalis *w = fixture::mainWindow(1);

    // No question on either path.
    if (fromMenu)
        QVERIFY(w->CommandsBackupDatabase()->Trigger());
    else
        w->MainToolbar1->Click(w->MainToolbar1->BackupDatabaseButton);

    // Only the success message.
    QCOMPARE(h->takeMessages(), QStringList{backupMessage(name)});
    const QString backup = QDir(h->desktop()).filePath(name);
    QCOMPARE(fixture::readFile(backup), fixture::readFile(h->databaseFile()));
    // The copy has owner-only permissions, 0600.
    QCOMPARE(testing::Harness::mode(backup), 0600);
    // No file dialog was opened.
    QCOMPARE(h->fileRequests.size(), 0);
    // Hidden files are counted too, so nothing but the backup is on the desktop.
    QCOMPARE(QDir(h->desktop()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
}

void BackupTest::backupNeverReplacesAFile() {
    h->createDatabase();
    // The name a backup at 9:05:07 would take.
    const QString name = QStringLiteral("TSYBackup-2020-3-7-905-07.qdb");
    const QString existing = QDir(h->desktop()).filePath(name);
    fixture::writeFile(existing, "an earlier backup");
    h->setNow(QDateTime(QDate(2020, 3, 7), QTime(9, 5, 7)));

    fixture::mainWindow()->BackupDatabase();

    QCOMPARE(h->takeMessages(), QStringList{"The backup was NOT created\n\nFilename: " + name +
                                            "\n\nA file of that name is already on your Desktop"});
    // The earlier file keeps its bytes.
    QCOMPARE(fixture::readFile(existing), QByteArray("an earlier backup"));
}

void BackupTest::failedBackupSaysSo() {
    h->createDatabase();
    Orvalis *w = fixture::mainWindow();
    // Without the live file there is nothing to copy.
    QVERIFY(QFile::remove(h->databaseFile()));
    h->setNow(QDateTime(QDate(2021, 6, 1), QTime(12, 0, 0)));

    w->BackupDatabase();

    const QStringList messages = h->takeMessages();
    QCOMPARE(messages.size(), 1);
    // Only the start is fixed; the rest of the message is left open.
    QVERIFY2(messages[0].startsWith("The backup was NOT created\n\nFilename: TSYBackup-2021-6-1-1200-00.qdb\n\n"),
             qPrintable(messages[0]));
    // No partial backup is left.
    QCOMPARE(QDir(h->desktop()).entryList(QDir::Files), QStringList());
}

void BackupTest::restoreCancelledOrAnsweredNo_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("cancelled, toolbar") << true << false;
    QTest::newRow("answered No, toolbar") << false << false;
    QTest::newRow("answered No, menu") << false << true;
}

void BackupTest::restoreCancelledOrAnsweredNo() {
    QFETCH(bool, cancel);
    QFETCH(bool, fromMenu);
    h->createDatabase();
    // A real backup first, so the restore has a file that would be accepted.
    const QString backup = backupAt(QDateTime(QDate(2020, 3, 7), QTime(9, 5, 7)));
    // The live file now differs from the backup, so an unwanted restore would show in the byte
    // comparison.
    fixture::addPassword(*h, {"After the backup", "", "", "", ""});
    const QByteArray live = fixture::readFile(h->databaseFile());
    Orvalis *w = fixture::mainWindow();

    if (cancel) {
        // No file is chosen.
        h->choose(std::nullopt);
    } else {
        // A file is chosen, but the warning is answered No.
        h->choose(backup);
        h->answer(false);
    }
    if (fromMenu)
        QVERIFY(w->CommandsRestoreDatabase()->Trigger());
    else
        w->MainToolbar1->Click(w->MainToolbar1->RestoreDatabaseButton);

    // In every row, one dialog is opened, on the desktop and filtered to .qdb files.
    QCOMPARE(h->fileRequests.size(), 1);
    const platform::FileRequest &request = h->fileRequests[0];
    QCOMPARE(request.kind, platform::FileRequest::Kind::Open);
    QCOMPARE(request.title, QStringLiteral("Select BACKUP .qdb text file to restore"));
    QCOMPARE(request.initialFolder, h->desktop());
    QCOMPARE(request.filter, QStringLiteral("sql database/qdb (*.qdb *.QDB)"));
    // The warning appears only when a file was chosen.
    QCOMPARE(h->takeMessages(), cancel ? QStringList() : QStringList{RestoreWarning});
    checkLiveFileUnchanged(live);
    // The window stays open.
    QVERIFY(!w->IsClosed());
}

void BackupTest::restoreRefusesWhatIsNoBackup_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("database under another key") << "otherKey";
    QTest::newRow("database without the pass row") << "noPass";
}

void BackupTest::restoreRefusesWhatIsNoBackup() {
    QFETCH(QString, kind);
    h->createDatabase();
    fixture::addPassword(*h, {"Kept", "", "", "", ""});
    const QByteArray live = fixture::readFile(h->databaseFile());
    const QString chosen = QDir(h->desktop()).filePath(QStringLiteral("chosen.qdb"));
    if (kind == u"text") {
        fixture::writeFile(chosen, "Bank,bank.example,me,secret,today\n");
    } else if (kind == u"empty") {
        fixture::writeFile(chosen, QByteArray());
    } else {
        // Builds a database with the program's three tables: under another key with a pass row, or
        // under the key from EntriesDatabase::DatabaseKey without one.
        platform::SQLiteDatabase db;
        db.DatabaseFile = chosen;
        db.EncryptionKey = kind == u"otherKey" ? QByteArray("another key") : EntriesDatabase::DatabaseKey();
        QVERIFY(db.CreateDatabaseFile());
        db.SQLExecute(QStringLiteral("CREATE TABLE tessary (c1 INTEGER PRIMARY KEY, info1 VARCHAR, website1 VARCHAR, "
                                     "username1 VARCHAR, password1 VARCHAR, dateentered1 VARCHAR)"));
        db.SQLExecute(QStringLiteral("CREATE TABLE telephone (c2 INTEGER PRIMARY KEY, tname1 VARCHAR, tadd1 VARCHAR, "
                                     "temail1 VARCHAR, thomephone1 VARCHAR, tmobile1 VARCHAR)"));
        db.SQLExecute(QStringLiteral("CREATE TABLE pass (Code2 INTEGER PRIMARY KEY, mainpwd varchar)"));
        // Only the other-key file gets a pass row, so each database fails a different check.
        if (kind == u"otherKey")
            db.SQLExecute(QStringLiteral("INSERT INTO pass (mainpwd) VALUES ('x')"));
        QVERIFY(!db.Error());
        db.Commit();
    }
    Orvalis *w = fixture::mainWindow();

    // Refused before the warning.
    h->choose(chosen);
    w->MainToolbar1->Click(w->MainToolbar1->RestoreDatabaseButton);

    // One message, the refusal, with no warning before it.
    QCOMPARE(h->takeMessages(),
             QStringList{"That file is not a Tessary backup\n\nNothing was restored - your database is unchanged"});
    checkLiveFileUnchanged(live);
    // The live database still opens and holds its entry.
    QCOMPARE(h->query(QStringLiteral("SELECT info1 FROM tessary")), QList<QStringList>{{"Kept"}});
}

void BackupTest::restoreRefusesTheLiveFile() {
    h->createDatabase();
    const QByteArray live = fixture::readFile(h->databaseFile());
    Orvalis *w = fixture::mainWindow();

    // The live database file itself is chosen.
    h->choose(h->databaseFile());
    w->MainToolbar1->Click(w->MainToolbar1->RestoreDatabaseButton);

    QCOMPARE(h->takeMessages(), QStringList{"That file is the current Tessary database, not a backup\n\nNothing "
                                            "was restored - your database is unchanged"});
    checkLiveFileUnchanged(live);
}

void BackupTest::restoreOfABackupUnderAnotherMasterPassword() {
    h->createDatabase();
    fixture::addPassword(*h, {"In the backup", "", "", "", ""});
    // Row 1 of pass gets a verifier for "then", and the backup is taken with it.
    h->exec(QStringLiteral("UPDATE pass SET mainpwd = ") + fixture::literal(PasswordVerifier::Make("then")) +
            QStringLiteral(" WHERE Code2 = 1"));
    const QString backup = backupAt(QDateTime(QDate(2020, 12, 31), QTime(23, 59, 59)));
    const QByteArray backupBytes = fixture::readFile(backup);
    QVERIFY(QFile::exists(backup));

    h->exec(QStringLiteral("DELETE FROM tessary"));
    fixture::addPassword(*h, {"After the backup", "", "", "", ""});
    // The live database then gets another entry and a verifier for "now", so the restore must
    // bring back the backup's.
    h->exec(QStringLiteral("UPDATE pass SET mainpwd = ") + fixture::literal(PasswordVerifier::Make("now")) +
            QStringLiteral(" WHERE Code2 = 1"));
    Orvalis *w = fixture::mainWindow();

    h->choose(backup);
    // The warning is answered Yes.
    h->answer(true);
    w->MainToolbar1->Click(w->MainToolbar1->RestoreDatabaseButton);

    QCOMPARE(h->takeMessages(),
             (QStringList{RestoreWarning, "Tessary will now exit\nRestart with restored databases password"}));
    // An exit is requested once, with code 0; the live file then holds the backup's bytes, with
    // mode 0600 and no other file beside it.
    QCOMPARE(h->quitCodes, QList<int>{0});
    QCOMPARE(fixture::readFile(h->databaseFile()), backupBytes);
    QCOMPARE(testing::Harness::mode(h->databaseFile()), 0600);
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::Files), QStringList{"TSY.qdb"});
    QCOMPARE(h->query(QStringLiteral("SELECT info1 FROM tessary")), QList<QStringList>{{"In the backup"}});
    const auto pass = h->query(QStringLiteral("SELECT mainpwd FROM pass"));
    QCOMPARE(pass.size(), 1);
    // The restored pass row matches the backup's password, not the live one's.
    QCOMPARE(PasswordVerifier::Matches(pass[0][0], QStringLiteral("then")), PasswordVerifier::Match::Yes);
    // The backup itself is kept.
    QVERIFY(QFile::exists(backup));
}

void BackupTest::restoreThroughALinkReplacesTheFileItLeadsTo() {
    h->createDatabase();
    fixture::addPassword(*h, {"In the backup", "", "", "", ""});
    const QString backup = backupAt(QDateTime(QDate(2020, 3, 7), QTime(9, 5, 7)));
    // The live database is emptied, so its contents differ from the backup's.
    h->exec(QStringLiteral("DELETE FROM tessary"));
    // The database kept elsewhere, reached through a relative link.
    const QString vault = h->home() + QStringLiteral("/vault");
    QVERIFY(QDir().mkpath(vault));
    const QString real = vault + QStringLiteral("/real.qdb");
    QVERIFY(QFile::rename(h->databaseFile(), real));
    // A relative link now stands at the live path, pointing to the moved file.
    QVERIFY(QFile::link(QStringLiteral("../../../vault/real.qdb"), h->databaseFile()));
    // Queries reach the moved file through the link.
    QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary")), QList<QStringList>{{"0"}});

    h->choose(backup);
    h->answer(true);
    // The free function, not the toolbar, starts the restore.
    RestoreDatabase();

    QCOMPARE(h->takeMessages(),
             (QStringList{RestoreWarning, "Tessary will now exit\nRestart with restored databases password"}));
    // The link stays a link to the same file, and that file now holds the backup.
    QCOMPARE(QFileInfo(h->databaseFile()).symLinkTarget(), real);
    QCOMPARE(fixture::readFile(real), fixture::readFile(backup));
    QCOMPARE(testing::Harness::mode(real), 0600);
    // No temporary or leftover file beside the target, nor in the data folder.
    QCOMPARE(QDir(vault).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"real.qdb"});
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"TSY.qdb"});
    QCOMPARE(h->query(QStringLiteral("SELECT info1 FROM tessary")), QList<QStringList>{{"In the backup"}});
}

// The backup goes to the home folder and says so; every file dialog starts there.
void BackupTest::withoutADesktopTheHomeFolderIsUsed() {
    h->createDatabase();
    QVERIFY(QDir(h->desktop()).removeRecursively());
    const QString name = QStringLiteral("TSYBackup-2020-3-7-905-07.qdb");
    const QString backup = QDir(h->home()).filePath(name);
    h->setNow(QDateTime(QDate(2020, 3, 7), QTime(9, 5, 7)));
    Orvalis *w = fixture::mainWindow();

    w->BackupDatabase();
    // A second backup at the same clock time finds the first and is refused.
    w->BackupDatabase();

    QCOMPARE(h->takeMessages(),
             (QStringList{"OK Backup created in your home folder\n\nFilename: " + name + "\n\nTHIS FILE IS ENCRYPTED",
                          "The backup was NOT created\n\nFilename: " + name +
                              "\n\nA file of that name is already in your home folder"}));
    QCOMPARE(fixture::readFile(backup), fixture::readFile(h->databaseFile()));
    QCOMPARE(testing::Harness::mode(backup), 0600);

    // One no-choice answer for each of the four dialogs below.
    for (int i = 0; i < 4; ++i)
        h->choose(std::nullopt);
    RestoreDatabase();
    w->CSVExport_Tab1();
    w->CSVImport_Tab1();
    w->CSVExport_Tab2();
    // Restore, both exports and the import open their dialogs in the home folder.
    QCOMPARE(h->fileRequests.size(), 4);
    for (const platform::FileRequest &request : h->fileRequests)
        QCOMPARE(request.initialFolder, h->home());
    // None of these recreated the desktop.
    QVERIFY(!QFileInfo::exists(h->desktop()));
}

TESSARY_TEST_MAIN(BackupTest)
#include "tst_backup.moc"
