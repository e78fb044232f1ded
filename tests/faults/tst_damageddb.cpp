// A database file that is damaged or is no database at all: the login window says so and the
// program ends, nothing crashes and the file is left as it was for the user to restore. A restore
// refuses a damaged backup and keeps the current database.
#include "FaultFixture.h"
#include "access/LoginForm.h"
#include "app/App.h"
#include "maintenance/Restore.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Window.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QPointer>

namespace {

const QString CannotOpen =
    QStringLiteral("The database couldn't be opened or has been moved - Please restore from backup");
const QString RestoreNow = QStringLiteral("Restore a backup now?");
const int PageSize = 1024; // SQLCipher 3's

QByteArray flipped(QByteArray bytes, const QList<qsizetype> &offsets) {
    for (qsizetype at : offsets)
        bytes[at] = char(bytes[at] ^ 0x5A);
    return bytes;
}

// Enough entries that the file holds pages of entries well past the schema and the master password.
void addManyEntries(const testing::Harness &h) {
    auto db = h.connect();
    QVERIFY(db);
    auto insert = db->Prepare(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, "
                                             "dateentered1) VALUES (?, ?, ?, ?, ?)"));
    QVERIFY(insert);
    for (int i = 0; i < 400; ++i) {
        insert->Bind(0, QStringLiteral("Entry %1").arg(i, 3, 10, QLatin1Char('0')));
        insert->Bind(1, QStringLiteral("site%1.example").arg(i));
        insert->Bind(2, QStringLiteral("user %1").arg(i));
        insert->Bind(3, QStringLiteral("password %1 ").arg(i).repeated(4));
        insert->Bind(4, QStringLiteral("1 Jan 2020"));
        insert->SQLExecute();
        QVERIFY(!db->Error());
    }
    db->Commit();
    QVERIFY(!db->Error());
}

} // namespace

class DamagedDatabaseTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void damagedFileIsReportedAtLogin_data();
    void damagedFileIsReportedAtLogin();
    void realProgramReportsAndEnds();
    void restoreRefusesADamagedBackup_data();
    void restoreRefusesADamagedBackup();

private:
    QByteArray damage(const QString &kind);
};

// Builds the database (sample entries) and damages it the named way; returns the damaged bytes.
QByteArray DamagedDatabaseTest::damage(const QString &kind) {
    h->createDatabase();
    faults::addSampleEntries(*h);
    const auto pageOf = [this](const char *table) {
        const QString select = QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'");
        return h->query(select.arg(QLatin1String(table))).value(0).value(0).toInt();
    };
    const int passPage = pageOf("pass");
    const int entriesPage = pageOf("tessary");
    const QByteArray good = faults::readFile(h->databaseFile());
    QByteArray bad;
    if (kind == u"empty") {
        bad = QByteArray();
    } else if (kind == u"100 bytes") {
        bad = good.left(100);
    } else if (kind == u"half") {
        bad = good.left(good.size() / 2);
    } else if (kind == u"last page cut short") {
        bad = good.left(good.size() - 100);
    } else if (kind == u"salt") {
        bad = flipped(good, {3});
    } else if (kind == u"first page") {
        bad = flipped(good, {500});
    } else if (kind == u"master-password page") {
        bad = flipped(good, {(passPage - 1) * PageSize + 200});
    } else if (kind == u"entries page") {
        bad = flipped(good, {(entriesPage - 1) * PageSize + 300});
    } else if (kind == u"every page") {
        QList<qsizetype> offsets;
        for (qsizetype at = 700; at < good.size(); at += PageSize)
            offsets << at;
        bad = flipped(good, offsets);
    } else if (kind == u"plain SQLite") {
        // The right tables and rows, but not encrypted.
        QFile::remove(h->databaseFile());
        platform::SQLiteDatabase plain;
        plain.DatabaseFile = h->databaseFile();
        [&] {
            QVERIFY(plain.CreateDatabaseFile());
        }();
        plain.SQLExecute(QStringLiteral("CREATE TABLE tessary (c1 INTEGER PRIMARY KEY, info1 VARCHAR, website1 "
                                        "VARCHAR, username1 VARCHAR, password1 VARCHAR, dateentered1 VARCHAR);"
                                        "CREATE TABLE telephone (c2 INTEGER PRIMARY KEY, tname1 VARCHAR, tadd1 "
                                        "VARCHAR, temail1 VARCHAR, thomephone1 VARCHAR, tmobile1 VARCHAR);"
                                        "CREATE TABLE pass (Code2 INTEGER PRIMARY KEY, mainpwd varchar);"
                                        "INSERT INTO pass (mainpwd) VALUES ('5079')"));
        plain.Commit();
        plain.Close();
        bad = faults::readFile(h->databaseFile());
    } else if (kind == u"text") {
        bad = "Bank,bank.example,alice,pw-one,1 Jan 2020\n";
    }
    [&] {
        QVERIFY(faults::writeFile(h->databaseFile(), bad));
    }();
    return bad;
}

void DamagedDatabaseTest::damagedFileIsReportedAtLogin_data() {
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"empty", "100 bytes", "half", "last page cut short", "salt", "first page",
                             "master-password page", "entries page", "every page", "plain SQLite", "text"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void DamagedDatabaseTest::damagedFileIsReportedAtLogin() {
    QFETCH(QString, kind);
    const QByteArray bad = damage(kind);

    // Start-up as the program runs it: the open handler, then the login window, whose offer of a
    // restore is declined.
    App::Instance()->Event_Open();
    h->answer(false);
    QPointer<LoginForm> login = platform::ImplicitInstance<LoginForm>();

    QCOMPARE(h->takeMessages(), (QStringList{CannotOpen, RestoreNow}));
    QCOMPARE(h->quitCodes, QList<int>{0});
    QVERIFY(!login || login->IsClosed());
    QVERIFY(!platform::OpenInstance<Orvalis>());
    // Left exactly as it was, with nothing beside it, for the user to restore or rescue.
    QCOMPARE(faults::readFile(h->databaseFile()), bad);
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"TSY.qdb"});
}

// Once with the real program in an X server: its message box is answered with Return, the offer of
// a restore with Escape (No), and it ends.
void DamagedDatabaseTest::realProgramReportsAndEnds() {
    const QString unavailable = testing::XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    const QByteArray bad = damage(QStringLiteral("every page"));

    QTemporaryDir runtime;
    QProcessEnvironment env = faults::programEnvironment(*h, runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary"), QStringList());
    QVERIFY(program.waitForStarted());

    // The message boxes are the only windows with the blank title.
    const auto answerBox = [&](const QString &previous, const char *key) {
        const QString box = testing::XDesktop::WaitForAnotherWindow(QStringLiteral(" "), previous);
        if (!box.isEmpty()) {
            testing::XDesktop::Focus(box);
            testing::XDesktop::Key(QString::fromLatin1(key));
        }
        return box;
    };
    const QString message = answerBox(QString(), "Return");
    QVERIFY2(!message.isEmpty(), "no message box appeared");
    QVERIFY2(!answerBox(message, "Escape").isEmpty(), "no offer of a restore appeared");

    QVERIFY2(faults::endsInTime(program, testing::XDesktop::ProgramAnswersWithinMs),
             "the program did not end after its message");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(faults::readFile(h->databaseFile()), bad);
}

void DamagedDatabaseTest::restoreRefusesADamagedBackup_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    const QString notBackup = QStringLiteral("That file is not a Tessary backup");
    QTest::newRow("truncated to half") << "half" << notBackup;
    QTest::newRow("truncated to its first pages") << "first pages" << notBackup;
    QTest::newRow("last page cut short") << "last page cut short" << notBackup;
    QTest::newRow("bytes flipped in an entries page") << "flipped" << notBackup;
    QTest::newRow("a folder") << "folder" << notBackup;
}

void DamagedDatabaseTest::restoreRefusesADamagedBackup() {
    QFETCH(QString, kind);
    QFETCH(QString, why);
    // A backup of a well-filled database, damaged on its way back.
    h->createDatabase();
    addManyEntries(*h);
    const QByteArray good = faults::readFile(h->databaseFile());
    QVERIFY(good.size() > 40 * PageSize);
    const QString backup = QDir(h->desktop()).filePath(QStringLiteral("TSYBackup-2024-5-6-1230-00.qdb"));
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(backup));
    } else {
        QByteArray bad = good;
        if (kind == u"half")
            bad = good.left(good.size() / 2);
        else if (kind == u"first pages")
            bad = good.left(6 * PageSize);
        else if (kind == u"last page cut short")
            bad = good.left(good.size() - 100);
        else
            bad = flipped(good, {good.size() - 3 * PageSize + 100});
        QVERIFY(faults::writeFile(backup, bad));
    }

    // The current database differs from the backup, and must stay.
    h->exec(QStringLiteral("DELETE FROM tessary WHERE c1 > 10"));
    faults::addSampleEntries(*h);
    const QList<QStringList> before = faults::snapshot(*h);
    const QByteArray live = faults::readFile(h->databaseFile());

    // Refused before the warning.
    h->choose(backup);
    RestoreDatabase();

    QCOMPARE(h->takeMessages(), QStringList{why + "\n\nNothing was restored - your database is unchanged"});
    QCOMPARE(h->quitCodes, QList<int>());
    QCOMPARE(faults::readFile(h->databaseFile()), live);
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"TSY.qdb"});
    QCOMPARE(faults::snapshot(*h), before);
}

TESSARY_TEST_MAIN(DamagedDatabaseTest)
#include "tst_damageddb.moc"
