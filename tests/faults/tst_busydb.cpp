// A database that another program holds locked is whole, only in use: the login window says so,
// offering no restore that would replace it. At start-up the program then ends, and once the other
// program lets go the next start logs in as before; at Lock Screen the login window stays, and a
// login once the other program lets go gives back the entry windows the lock hid.
#include "FaultFixture.h"
#include "access/LoginForm.h"
#include "app/App.h"
#include "app/Module1.h"
#include "mainwindow/MainToolbar.h"
#include "editors/w_insert_tab0.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Listbox.h"
#include "platform/Window.h"
#include "store/EntriesDatabase.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

namespace {

const QString InUse = QStringLiteral("The database is in use by another program - close it and start Tessary again");
const QString InUseTryAgain = QStringLiteral("The database is in use by another program - close it and try again");

// The sqlcipher shell with the key, holding an exclusive lock on the file in a transaction it keeps
// open until it is let go.
class LockHolder {
public:
    ~LockHolder() {
        if (m_shell.state() != QProcess::NotRunning) {
            m_shell.kill();
            m_shell.waitForFinished();
        }
    }

    // Returns once the shell has run the statements that take the lock and said so; "" then, else
    // what went wrong.
    QString hold(const QString &file, const QByteArray &statements = "BEGIN EXCLUSIVE;\nSELECT count(*) FROM pass;\n") {
        m_shell.start(QStringLiteral("sqlcipher"), {file});
        if (!m_shell.waitForStarted())
            return QStringLiteral("sqlcipher did not start");
        // Stops at the first failing statement, so "holding" comes only from a shell that has the lock.
        m_shell.write(
            ".bail on\nPRAGMA key = " + faults::literal(QString::fromUtf8(EntriesDatabase::DatabaseKey())).toUtf8() +
            ";\n" + statements + "SELECT 'holding';\n");
        QByteArray said;
        while (!said.contains("holding\n") && m_shell.waitForReadyRead(60000))
            said += m_shell.readAllStandardOutput();
        if (said.contains("holding\n"))
            return QString();
        return QStringLiteral("no lock: ") + QString::fromUtf8(said + m_shell.readAllStandardError());
    }

    bool letGo() {
        m_shell.write("ROLLBACK;\n.quit\n");
        m_shell.closeWriteChannel();
        return m_shell.waitForFinished(60000) && m_shell.exitCode() == 0;
    }

private:
    QProcess m_shell;
};

bool closed(const QPointer<LoginForm> &login) {
    return !login || login->IsClosed();
}

QPointer<LoginForm> logIn(const QString &password) {
    QPointer<LoginForm> login = platform::ImplicitInstance<LoginForm>();
    if (login && !login->IsClosed()) {
        login->TextField2->setText(password);
        login->PushButton1->click();
    }
    return login;
}

// Every row of the three tables of an entries database file, in key order.
QList<QStringList> tablesOf(const QString &file) {
    platform::SQLiteDatabase db;
    db.DatabaseFile = file;
    db.EncryptionKey = EntriesDatabase::DatabaseKey();
    QList<QStringList> rows;
    if (!db.Connect() || !EntriesDatabase::IsIntact(db))
        return {{QStringLiteral("not a whole entries database")}};
    for (const char *select :
         {"SELECT 'tessary', * FROM tessary ORDER BY c1", "SELECT 'telephone', * FROM telephone ORDER BY c2",
          "SELECT 'pass', * FROM pass ORDER BY Code2"}) {
        for (auto records = db.SQLSelect(QString::fromLatin1(select)); records && !records->Eof();
             records->MoveNext()) {
            QStringList fields;
            for (int column = 0; column < records->ColumnCount(); ++column)
                fields << records->ColumnText(column);
            rows << fields;
        }
    }
    return rows;
}

QStringList everything(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class BusyDatabaseTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void lockedDatabaseIsInUseNotLost();
    void lockScreenWaitsUntilTheDatabaseIsFree_data();
    void lockScreenWaitsUntilTheDatabaseIsFree();
    void realProgramSaysInUseAndEnds();
    void backupHoldsOnlyWhatWasCommitted_data();
    void backupHoldsOnlyWhatWasCommitted();
};

void BusyDatabaseTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        QSKIP("needs the sqlcipher shell");
}

void BusyDatabaseTest::lockedDatabaseIsInUseNotLost() {
    h->createDatabase();
    faults::addSampleEntries(*h);
    // A backup that the offer of a restore would put in place of the database.
    QVERIFY(
        QFile::copy(h->databaseFile(), QDir(h->desktop()).filePath(QStringLiteral("TSYBackup-2024-5-6-1230-00.qdb"))));
    h->exec(QStringLiteral("INSERT INTO tessary (info1) VALUES ('Added since the backup')"));
    const QByteArray before = faults::readFile(h->databaseFile());

    App::Instance()->Event_Open();
    LockHolder holder;
    const QString holding = holder.hold(h->databaseFile());
    QVERIFY2(holding.isEmpty(), qPrintable(holding));
    QPointer<LoginForm> login = platform::ImplicitInstance<LoginForm>();

    QCOMPARE(h->takeMessages(), QStringList{InUse});
    QVERIFY(h->fileRequests.isEmpty());
    QCOMPARE(h->quitCodes, QList<int>{0});
    QVERIFY(closed(login));
    QVERIFY(!platform::OpenInstance<Orvalis>());
    QCOMPARE(faults::readFile(h->databaseFile()), before);
    QVERIFY(holder.letGo());
    QCOMPARE(faults::readFile(h->databaseFile()), before);
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"TSY.qdb"});

    // The other program has let go: the next start logs in to every entry.
    testing::Harness::closeAllWindows();
    h->quitCodes.clear();
    App::Instance()->Event_Open();
    QVERIFY(closed(logIn(QStringLiteral("5079"))));
    QCOMPARE(h->takeMessages(), QStringList());
    Orvalis *main = platform::OpenInstance<Orvalis>();
    QVERIFY(main);
    QCOMPARE(main->Listbox1->ListCount(), qint64(4));
}

void BusyDatabaseTest::lockScreenWaitsUntilTheDatabaseIsFree_data() {
    QTest::addColumn<bool>("held"); // else moved away, and put back
    QTest::addColumn<QString>("message");
    QTest::newRow("held by another program") << true << InUseTryAgain;
    QTest::newRow("moved away") << false
                                << "The database couldn't be opened or has been moved - Please restore from backup";
}

// The lock's login tells the user, keeps its window and the hidden entry window with what was typed
// in it, and offers no restore, which would end the program; the login once the file is free or back
// gives it all back.
void BusyDatabaseTest::lockScreenWaitsUntilTheDatabaseIsFree() {
    QFETCH(bool, held);
    QFETCH(QString, message);
    h->createDatabase();
    faults::addSampleEntries(*h);
    QVERIFY(
        QFile::copy(h->databaseFile(), QDir(h->desktop()).filePath(QStringLiteral("TSYBackup-2024-5-6-1230-00.qdb"))));
    App::Instance()->Event_Open();
    QVERIFY(closed(logIn(QStringLiteral("5079"))));
    QPointer<w_insert_tab0> typing = platform::ImplicitInstance<w_insert_tab0>();
    typing->Show();
    typing->TextField1->setText(QStringLiteral("SECRETINFO1"));
    typing->TextField4->setText(QStringLiteral("typed, not saved"));
    const QByteArray before = faults::readFile(h->databaseFile());

    LockHolder holder;
    const QString aside = h->databaseFile() + QStringLiteral(".aside");
    if (held) {
        const QString holding = holder.hold(h->databaseFile());
        QVERIFY2(holding.isEmpty(), qPrintable(holding));
    } else {
        QVERIFY(QFile::rename(h->databaseFile(), aside));
    }
    platform::OpenInstance<Orvalis>()->_CommandsLockScreen_Action();
    QPointer<LoginForm> login = platform::OpenInstance<LoginForm>();
    QCOMPARE(h->takeMessages(), QStringList{message});
    QVERIFY(!closed(login));
    QVERIFY(login->isVisible());
    QVERIFY(!platform::OpenInstance<Orvalis>());
    QVERIFY(typing && !typing->IsClosed() && typing->isHidden());

    // A login while it is still so: the same message, and nothing opens.
    QVERIFY(!closed(logIn(QStringLiteral("5079"))));
    QCOMPARE(h->takeMessages(), QStringList{message});
    QVERIFY(login->TextField2->text().isEmpty());
    QVERIFY(!platform::OpenInstance<Orvalis>());
    QVERIFY(typing && !typing->IsClosed() && typing->isHidden());
    QVERIFY(h->fileRequests.isEmpty());
    QVERIFY(h->quitCodes.isEmpty());
    QCOMPARE(faults::readFile(held ? h->databaseFile() : aside), before);

    if (held)
        QVERIFY(holder.letGo());
    else
        QVERIFY(QFile::rename(aside, h->databaseFile()));
    QVERIFY(closed(logIn(QStringLiteral("5079"))));
    QCOMPARE(h->takeMessages(), QStringList());
    QVERIFY(h->quitCodes.isEmpty());
    Orvalis *main = platform::OpenInstance<Orvalis>();
    QVERIFY(main);
    QCOMPARE(main->Listbox1->ListCount(), qint64(3));
    QVERIFY(typing && typing->isVisible());
    QCOMPARE(typing->TextField1->text(), QStringLiteral("SECRETINFO1"));
    QCOMPARE(typing->TextField4->text(), QStringLiteral("typed, not saved"));
}

// The real program in an X server: one message box, answered with Return, and the program ends.
void BusyDatabaseTest::realProgramSaysInUseAndEnds() {
    const QString unavailable = testing::XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    h->createDatabase();
    faults::addSampleEntries(*h);
    const QByteArray before = faults::readFile(h->databaseFile());
    LockHolder holder;
    const QString holding = holder.hold(h->databaseFile());
    QVERIFY2(holding.isEmpty(), qPrintable(holding));

    QProcess program;
    QVERIFY(testing::XDesktop::StartProgram(program, h->home()));
    const QString box = testing::XDesktop::WaitForWindow(QStringLiteral(" ")); // message boxes have a blank title
    QVERIFY2(!box.isEmpty(), "no message box appeared");
    testing::XDesktop::Focus(box);
    testing::XDesktop::Key(QStringLiteral("Return"));

    // A second box, the offer of a restore, would keep it waiting.
    QVERIFY2(faults::endsInTime(program, testing::XDesktop::ProgramAnswersWithinMs),
             "the program did not end after its message");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(faults::readFile(h->databaseFile()), before);
    QVERIFY(holder.letGo());
}

void BusyDatabaseTest::backupHoldsOnlyWhatWasCommitted_data() {
    QTest::addColumn<QByteArray>("statements"); // what the other program does, and keeps open
    QTest::addColumn<bool>("inUse");
    QTest::newRow("another program writing, its pages in the file")
        << QByteArray("PRAGMA cache_size = 10;\nBEGIN EXCLUSIVE;\nUPDATE pass SET mainpwd = 'never committed';\n"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                      "INSERT INTO tessary (info1) SELECT 'never committed ' || i FROM n;\n")
        << true;
    QTest::newRow("another program about to write")
        << QByteArray("BEGIN IMMEDIATE;\nUPDATE pass SET mainpwd = 'never committed';\n") << false;
    QTest::newRow("another program reading") << QByteArray("BEGIN;\nSELECT count(*) FROM tessary;\n") << false;
}

// A backup holds the database as it was at its last commit, or is not made: what another program
// has not committed never reaches it, even when that program's pages are already in the file.
void BusyDatabaseTest::backupHoldsOnlyWhatWasCommitted() {
    QFETCH(QByteArray, statements);
    QFETCH(bool, inUse);
    h->createDatabase();
    faults::addSampleEntries(*h);
    const QList<QStringList> committed = tablesOf(h->databaseFile());
    const QByteArray committedBytes = faults::readFile(h->databaseFile());
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    const QString name = QStringLiteral("TSYBackup-2024-5-6-1230-00.qdb");
    const QString backup = QDir(h->desktop()).filePath(name);
    h->setNow(QDateTime(QDate(2024, 5, 6), QTime(12, 30, 0)));

    LockHolder holder;
    const QString holding = holder.hold(h->databaseFile(), statements);
    QVERIFY2(holding.isEmpty(), qPrintable(holding));
    if (inUse)
        QVERIFY2(faults::readFile(h->databaseFile()) != committedBytes,
                 "the other program's pages are not in the file");

    main->MainToolbar1->Click(main->MainToolbar1->BackupDatabaseButton);

    const QString created = QStringLiteral("OK Backup created on your Desktop\n\nFilename: ") + name +
                            QStringLiteral("\n\nTHIS FILE IS ENCRYPTED");
    if (inUse) {
        QCOMPARE(h->takeMessages(), QStringList{"The backup was NOT created\n\nFilename: " + name +
                                                "\n\nThe database is in use by another program - close it and "
                                                "try again"});
        QCOMPARE(everything(h->desktop()), QStringList());
        // Once the other program has let go, the backup is made.
        QVERIFY(holder.letGo());
        main->MainToolbar1->Click(main->MainToolbar1->BackupDatabaseButton);
    }
    QCOMPARE(h->takeMessages(), QStringList{created});
    QCOMPARE(everything(h->desktop()), QStringList{name});
    QCOMPARE(tablesOf(backup), committed);
    if (!inUse)
        QVERIFY(holder.letGo());
    // A copy of the file as it is, encrypted as it is.
    QCOMPARE(faults::readFile(backup), faults::readFile(h->databaseFile()));
    QCOMPARE(tablesOf(h->databaseFile()), committed);
}

TESSARY_TEST_MAIN(BusyDatabaseTest)
#include "tst_busydb.moc"
