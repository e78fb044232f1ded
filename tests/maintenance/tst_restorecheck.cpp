// The restore looks at the chosen file before it warns or changes anything: only a whole entries
// database whose master password the login can use is offered for restoring, whatever else the
// chosen name leads to, from the main window and from the login window alike.
#include "MaintenanceFixture.h"
#include "access/LoginForm.h"
#include "mainwindow/MainToolbar.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QDir>
#include <QPointer>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The test compares whole lists of these texts in order, so each one must match exactly.
const QString RestoreWarning = QStringLiteral("This will delete the current Tessary database\n\nYou will need to know "
                                              "the password\nfor the restored database...continue?");
const QString Restored = QStringLiteral("Tessary will now exit\nRestart with restored databases password");
const QString NotABackup =
    QStringLiteral("That file is not a Tessary backup\n\nNothing was restored - your database is unchanged");
const QString CannotOpen =
    QStringLiteral("The database couldn't be opened or has been moved - Please restore from backup");
const QString RestoreNow = QStringLiteral("Restore a backup now?");

// Hidden and system entries are listed too, so a stray temporary file, link or socket left by a
// restore shows up in the before-and-after comparison.
QStringList everything(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// More than any backup made here, less than a file that only looks like one.
constexpr qint64 LargestWrite = qint64(64) << 20;

// While it lives, this process writes no file past `bytes`: the write fails instead.
class FileSizeLimit {
public:
    // Saves the old limits and the SIGXFSZ handler, then ignores that signal. With the signal
    // ignored, a write past the soft limit fails with an error instead of ending the process. Only
    // the soft limit changes, so it can be raised back later.
    explicit FileSizeLimit(qint64 bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores both on destruction, so a QVERIFY that returns early still leaves the next tests
    // without a limit.
    ~FileSizeLimit() { lift(); }
    // Copying is turned off, so only one object puts the saved state back.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Can be called before destruction. The destructor then sets the same saved values a second
    // time.
    void lift() const {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    // The soft and hard file-size limits in force before the constructor ran.
    rlimit m_before;
    // The SIGXFSZ disposition that std::signal returned, put back by lift.
    void (*m_signal)(int);
};

// Runs statements on an entries database file other than the live one.
bool execOn(const QString &file, const QByteArray &key, const QStringList &statements) {
    platform::SQLiteDatabase db;
    db.DatabaseFile = file;
    db.EncryptionKey = key;
    // A failed connect returns false before any statement runs.
    if (!db.Connect())
        return false;
    // Stops at the first statement that sets an error, and returns false without calling Commit.
    for (const QString &sql : statements) {
        db.SQLExecute(sql);
        if (db.Error())
            return false;
    }
    // An error from the commit itself also counts as a failure.
    db.Commit();
    return !db.Error();
}

// A verifier made the older way libsodium offers, which the login still checks.
QString argon2iVerifier(const QByteArray &password) {
    // crypto_pwhash_argon2i_STRBYTES is the size libsodium needs for the whole encoded string,
    // terminator included.
    char verifier[crypto_pwhash_argon2i_STRBYTES];
    // Returns an empty QString if libsodium can't start or the hash can't be made, for example
    // when the memory limit can't be met.
    if (sodium_init() < 0 || crypto_pwhash_argon2i_str(verifier, password.constData(), quint64(password.size()),
                                                       crypto_pwhash_argon2i_OPSLIMIT_INTERACTIVE,
                                                       crypto_pwhash_argon2i_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(verifier);
}

} // namespace

class RestoreCheckTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void restoreTakesOnlyAUsableBackup_data();
    void restoreTakesOnlyAUsableBackup();
    void loginCountsAnUnusableMasterPasswordAsNone_data();
    void loginCountsAnUnusableMasterPasswordAsNone();

private:
    QString makeChosen(const QString &kind, int *writer);
};

void RestoreCheckTest::restoreTakesOnlyAUsableBackup_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fromLogin");   // the login window's offer instead of the toolbar
    QTest::addColumn<QString>("password"); // a backup's master password; empty: it is refused
    QTest::newRow("a FIFO nobody writes to") << "fifo" << false << "";
    QTest::newRow("a FIFO whose writer sends nothing") << "fifoWithWriter" << false << "";
    QTest::newRow("a link to /dev/zero") << "zeroLink" << false << "";
    QTest::newRow("a socket") << "socket" << false << "";
    QTest::newRow("/dev/null") << "null" << false << "";
    QTest::newRow("a folder") << "folder" << false << "";
    QTest::newRow("a text file") << "text" << false << "";
    QTest::newRow("an empty file") << "empty" << false << "";
    QTest::newRow("a backup cut in half") << "half" << false << "";
    QTest::newRow("a backup with a damaged page") << "damaged" << false << "";
    QTest::newRow("a database under another key") << "otherKey" << false << "";
    // From here on most kinds are SQL statements, which makeChosen runs through execOn on a copy
    // of the good backup.
    QTest::newRow("master password row missing") << "DELETE FROM pass" << false << "";
    QTest::newRow("master password empty") << "UPDATE pass SET mainpwd = ''" << false << "";
    QTest::newRow("master password NULL") << "UPDATE pass SET mainpwd = NULL" << false << "";
    // It starts like an Argon2id verifier but can't be parsed, so no typed password could ever
    // match it.
    QTest::newRow("a verifier that is garbage") << "UPDATE pass SET mainpwd = '$argon2id$v=19$garbage'" << false << "";
    QTest::newRow("a verifier of no known kind")
        << "UPDATE pass SET mainpwd = '$argon2x$v=19$m=1,t=1,p=1$c2FsdA$aGFzaA'" << false << "";
    // Its schema: what the program's statements expect, and nothing that acts on its own.
    QTest::newRow("a trigger that empties a sheet")
        << "CREATE TRIGGER wipe AFTER INSERT ON tessary BEGIN DELETE FROM tessary; END" << false << "";
    QTest::newRow("a view in place of a sheet")
        << "DROP TABLE telephone; CREATE VIEW telephone AS SELECT 1 AS c2, 'Carol' AS tname1, '' AS tadd1, "
           "'' AS temail1, '' AS thomephone1, '' AS tmobile1"
        << false << "";
    QTest::newRow("a sheet missing a column") << "DROP TABLE telephone; CREATE TABLE telephone (c2 INTEGER PRIMARY "
                                                 "KEY, tname1 VARCHAR, tadd1 VARCHAR, temail1 VARCHAR, thomephone1 "
                                                 "VARCHAR)"
                                              << false << "";
    QTest::newRow("a sheet that replaces entries on its own")
        << "DROP TABLE tessary; CREATE TABLE tessary (c1 INTEGER PRIMARY KEY, info1 VARCHAR UNIQUE ON CONFLICT "
           "REPLACE, website1 VARCHAR, username1 VARCHAR, password1 VARCHAR, dateentered1 VARCHAR)"
        << false << "";
    // Refused on its first page: the rest is never copied.
    QTest::newRow("a 2 GB file that holds nothing") << "sparse" << false << "";
    // Only rows with a non-empty password go past the warning and replace the live file.
    QTest::newRow("a good backup") << "good" << false << "Then";
    // Objects of its own that don't act by themselves are accepted, unlike the trigger, the view
    // and the altered sheets above.
    QTest::newRow("a backup with a table and an index of its own")
        << "CREATE TABLE notes (x TEXT); INSERT INTO notes VALUES ('kept'); CREATE INDEX byinfo ON tessary (info1)"
        << false << "Then";
    // A master password stored as plain text still counts as usable, and the restored file must
    // accept "Then as text".
    QTest::newRow("a backup keeping its password as text") << "legacy" << false << "Then as text";
    QTest::newRow("a backup with an Argon2i verifier") << "argon2i" << false << "Then";
    // In these rows the live file is spoiled first, so the login window opens by offering a
    // restore.
    QTest::newRow("from the login window: a FIFO") << "fifo" << true << "";
    QTest::newRow("from the login window: a verifier that is garbage")
        << "UPDATE pass SET mainpwd = '$argon2id$v=19$garbage'" << true << "";
    QTest::newRow("from the login window: a trigger that empties a sheet")
        << "CREATE TRIGGER wipe AFTER INSERT ON tessary BEGIN DELETE FROM tessary; END" << true << "";
    QTest::newRow("from the login window: a good backup") << "good" << true << "Then";
}

// The chosen file of the given kind, on the Desktop; a FIFO's writer, if any, goes to `writer`.
QString RestoreCheckTest::makeChosen(const QString &kind, int *writer) {
    const QDir desktop(h->desktop());
    // The chosen name looks like a backup's, so the name alone can't be what decides a refusal.
    const QString chosen = desktop.filePath(QStringLiteral("TSYBackup-2024-5-6-1230-00.qdb"));
    // A backup of the database with an entry of its own, under the master password "Then".
    const QString backup = desktop.filePath(QStringLiteral("made.tmp"));
    h->exec(QStringLiteral("INSERT INTO tessary (info1) VALUES ('From the backup')"));
    h->exec(QStringLiteral("UPDATE pass SET mainpwd = ") + fixture::literal(PasswordVerifier::Make("Then")));
    // QVERIFY returns only from the function it sits in, so it is wrapped in a lambda. A failed
    // copy ends the lambda, and the caller checks QTest::currentTestFailed afterwards.
    [&] {
        QVERIFY(QFile::copy(h->databaseFile(), backup));
    }();
    // After the copy, the live file loses that entry and takes "Now", so the live state and the
    // backup differ in both their entries and their master password.
    h->exec(QStringLiteral("DELETE FROM tessary"));
    h->exec(QStringLiteral("UPDATE pass SET mainpwd = ") + fixture::literal(PasswordVerifier::Make("Now")));
    // The live database's key, used to open the copies that the SQL rows change.
    const QByteArray key = EntriesDatabase::DatabaseKey();

    bool made = true;
    if (kind.startsWith(u"fifo")) {
        // A FIFO with no writer: opening it to read blocks until a writer appears, which the
        // test's alarm guards against.
        made = ::mkfifo(QFile::encodeName(chosen).constData(), 0600) == 0;
        if (made && kind == u"fifoWithWriter") {
            *writer = ::open(QFile::encodeName(chosen).constData(), O_RDWR); // a writer that never writes
            made = *writer >= 0;
        }
    } else if (kind == u"socket") {
        // Kept open by `writer`, so that it is closed with the FIFO's writer.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(chosen);
        std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
        *writer = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // made is false if the path leaves no room in sun_path for the terminating zero, or if
        // socket or bind fails.
        made = native.size() < qsizetype(sizeof address.sun_path) && *writer >= 0 &&
               ::bind(*writer, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    } else if (kind == u"zeroLink") {
        // A link to an endless source of zero bytes, so reading it to the end never finishes.
        made = QFile::link(QStringLiteral("/dev/zero"), chosen);
    } else if (kind == u"null") {
        // The temporary backup is removed here because this early return skips the common removal
        // below.
        QFile::remove(backup);
        return QStringLiteral("/dev/null");
    } else if (kind == u"folder") {
        made = QDir().mkpath(chosen);
    } else if (kind == u"text") {
        fixture::writeFile(chosen, "Bank,bank.example,me,secret,today\n");
    } else if (kind == u"empty") {
        fixture::writeFile(chosen, QByteArray());
    } else if (kind == u"sparse") {
        QFile file(chosen);
        // Extending a new file with resize leaves it as holes on most file systems, so its 2 << 30
        // bytes take little disk.
        made = file.open(QIODevice::WriteOnly) && file.resize(qint64(2) << 30);
    } else if (kind == u"half" || kind == u"damaged") {
        QByteArray bytes = fixture::readFile(backup);
        if (kind == u"half") {
            // For example, a 20480-byte backup keeps only its first 10240 bytes.
            bytes.truncate(bytes.size() / 2);
        } else {
            // A byte inside the last page: its page check no longer holds.
            const qsizetype at = bytes.size() - 512;
            // An XOR with a non-zero value always changes the byte, whatever it held.
            bytes[at] = char(bytes[at] ^ 0x5A);
        }
        fixture::writeFile(chosen, bytes);
    } else if (kind == u"otherKey") {
        platform::SQLiteDatabase db;
        db.DatabaseFile = chosen;
        // A complete database with the three tables and a plain master password, made under a
        // different key, so the live key can't read it.
        db.EncryptionKey = "another key";
        made = db.CreateDatabaseFile();
        db.SQLExecute(QStringLiteral("CREATE TABLE tessary (c1 INTEGER PRIMARY KEY, info1 VARCHAR, website1 VARCHAR, "
                                     "username1 VARCHAR, password1 VARCHAR, dateentered1 VARCHAR)"));
        db.SQLExecute(QStringLiteral("CREATE TABLE telephone (c2 INTEGER PRIMARY KEY, tname1 VARCHAR, tadd1 VARCHAR, "
                                     "temail1 VARCHAR, thomephone1 VARCHAR, tmobile1 VARCHAR)"));
        db.SQLExecute(QStringLiteral("CREATE TABLE pass (Code2 INTEGER PRIMARY KEY, mainpwd varchar)"));
        db.SQLExecute(QStringLiteral("INSERT INTO pass (mainpwd) VALUES ('Then')"));
        db.Commit();
    } else {
        // Every other kind starts as a byte copy of the backup. legacy, argon2i and the SQL rows
        // then change that copy through execOn with the live key.
        made = QFile::copy(backup, chosen);
        if (kind == u"legacy")
            made = made && execOn(chosen, key, {QStringLiteral("UPDATE pass SET mainpwd = 'Then as text'")});
        else if (kind == u"argon2i")
            made = made &&
                   execOn(chosen, key,
                          {QStringLiteral("UPDATE pass SET mainpwd = ") + fixture::literal(argon2iVerifier("Then"))});
        else if (kind != u"good")
            made = made && execOn(chosen, key, {kind});
    }
    // Removed on every path except /dev/null's, so the desktop holds only the chosen file when the
    // test takes its snapshot.
    QFile::remove(backup);
    [&] {
        QVERIFY2(made, qPrintable(kind));
    }();
    return chosen;
}

void RestoreCheckTest::restoreTakesOnlyAUsableBackup() {
    QFETCH(QString, kind);
    QFETCH(bool, fromLogin);
    QFETCH(QString, password);
    // A row with a password is one the restore must accept.
    const bool good = !password.isEmpty();
    h->createDatabase();
    int writer = -1;
    const QString chosen = makeChosen(kind, &writer);
    // makeChosen's checks ran inside lambdas, so a failure there only shows up here.
    if (QTest::currentTestFailed())
        return;
    // Overwriting the live file with 4096 'x' bytes makes it impossible to open, so the login
    // starts with the cannot-open message and its offer.
    if (fromLogin) {
        QFile live(h->databaseFile());
        QVERIFY(live.open(QIODevice::WriteOnly | QIODevice::Truncate));
        live.write(QByteArray(4096, 'x'));
    }
    const QByteArray liveBytes = fixture::readFile(h->databaseFile());
    const QFileInfo chosenInfo(chosen);
    // Only regular files under LargestWrite are read whole. The sparse file is compared by size,
    // and FIFOs, sockets and devices are not read at all.
    const bool small = chosenInfo.isFile() && chosenInfo.size() < LargestWrite;
    const QByteArray chosenBytes = small ? fixture::readFile(chosen) : QByteArray();
    const QStringList desktopBefore = everything(h->desktop());

    // A restore that waits on the chosen file or reads it without end never returns: the alarm
    // ends the test instead. A copy of more than any backup here holds fails to be written.
    ::alarm(120);
    // Made after the test's own setup and reads, so only the restore itself runs under the limit.
    const FileSizeLimit limit(LargestWrite);
    if (fromLogin) {
        h->answer(true); // restore a backup now
        h->choose(chosen);
        if (good)
            h->answer(true); // past the warning
        else
            h->answer(false); // not asked again
        // Asking for the login instance starts the whole exchange. By the time it returns, every
        // question has been asked.
        QPointer<LoginForm> login = platform::ImplicitInstance<LoginForm>();
        // Either outcome ends with the login closed or gone, since both the restore and the
        // declined second offer quit.
        QVERIFY(!login || login->IsClosed());
    } else {
        Orvalis *w = fixture::mainWindow();
        h->choose(chosen);
        if (good)
            h->answer(true);
        w->MainToolbar1->Click(w->MainToolbar1->RestoreDatabaseButton);
    }
    ::alarm(0);
    limit.lift();
    // Closes the FIFO's writer or the bound socket. The socket's file stays on the desktop and is
    // part of the earlier snapshot.
    if (writer >= 0)
        ::close(writer);

    // From the toolbar: the warning and then the exit notice, or only the refusal. From the login,
    // the cannot-open message and its offer come first, and a refusal is followed by the offer
    // again, for example CannotOpen, RestoreNow, NotABackup, RestoreNow for a FIFO.
    QStringList expected = good ? QStringList{RestoreWarning, Restored} : QStringList{NotABackup};
    if (fromLogin)
        expected = QStringList{CannotOpen, RestoreNow} + expected + (good ? QStringList() : QStringList{RestoreNow});
    QCOMPARE(h->takeMessages(), expected);
    // The file is asked for once in every row, so a refusal comes after choosing and before any
    // warning.
    QCOMPARE(h->fileRequests.size(), 1);
    if (good) {
        // Its Yes replaces the database: Return or Escape keeps it.
        QCOMPARE(h->requests[expected.indexOf(RestoreWarning)].defaultAnswer, platform::Answer::No);
        QCOMPARE(h->quitCodes, QList<int>{0});
        // The live file must now equal the chosen file byte for byte, and then its entries and its
        // master password are checked by query.
        QCOMPARE(fixture::readFile(h->databaseFile()), chosenBytes);
        QCOMPARE(h->query(QStringLiteral("SELECT info1 FROM tessary")), QList<QStringList>{{"From the backup"}});
        const auto pass = h->query(QStringLiteral("SELECT mainpwd FROM pass"));
        QCOMPARE(PasswordVerifier::Matches(pass.value(0).value(0), password), PasswordVerifier::Match::Yes);
    } else {
        // A refusal from the toolbar does not quit, while the declined offer from the login ends
        // with code 0.
        QCOMPARE(h->quitCodes, fromLogin ? QList<int>{0} : QList<int>());
        QCOMPARE(fixture::readFile(h->databaseFile()), liveBytes);
    }
    // Afterwards the data folder holds only the live database file, with no copies or temporary
    // files beside it.
    QCOMPARE(everything(h->dataFolder()), QStringList{"TSY.qdb"});
    QCOMPARE(everything(h->desktop()), desktopBefore);
    // The chosen file itself is unchanged, or for a large file at least its size is.
    if (small)
        QCOMPARE(fixture::readFile(chosen), chosenBytes);
    else if (chosenInfo.isFile())
        QCOMPARE(QFileInfo(chosen).size(), chosenInfo.size());
}

void RestoreCheckTest::loginCountsAnUnusableMasterPasswordAsNone_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("opens");
    QTest::newRow("a verifier that is garbage") << "$argon2id$v=19$garbage" << false;
    QTest::newRow("a verifier's start alone") << "$argon2id$" << false;
    QTest::newRow("a verifier of no known kind") << "$argon2x$v=19$m=1,t=1,p=1$c2FsdA$aGFzaA" << false;
    // "verifier" is replaced in the test by a real verifier of "Then"; the other values are stored
    // as given.
    QTest::newRow("a verifier") << "verifier" << true;
    QTest::newRow("a password kept as text") << "Then as text" << true;
}

// The login's own read: a master password no typed text could ever match shuts nobody out for
// good; the file counts as one that cannot be opened, and a restore is offered.
void RestoreCheckTest::loginCountsAnUnusableMasterPasswordAsNone() {
    QFETCH(QString, stored);
    QFETCH(bool, opens);
    h->createDatabase();
    if (stored == u"verifier")
        stored = PasswordVerifier::Make(QStringLiteral("Then"));
    h->exec(QStringLiteral("UPDATE pass SET mainpwd = ") + fixture::literal(stored));
    const QByteArray before = fixture::readFile(h->databaseFile());

    // Only the failing rows reach the restore offer, and it is declined.
    if (!opens)
        h->answer(false); // no restore
    QPointer<LoginForm> login = platform::ImplicitInstance<LoginForm>();

    if (opens) {
        QCOMPARE(h->takeMessages(), QStringList());
        QVERIFY(!login->IsClosed());
        // The usable value becomes the master password exactly as it was stored.
        QCOMPARE(Module1::MasterPassword, stored);
    } else {
        QCOMPARE(h->takeMessages(), (QStringList{CannotOpen, RestoreNow}));
        QVERIFY(!login || login->IsClosed());
        QCOMPARE(h->quitCodes, QList<int>{0});
    }
    // Neither outcome writes to the database file.
    QCOMPARE(fixture::readFile(h->databaseFile()), before);
}

TESSARY_TEST_MAIN(RestoreCheckTest)
#include "tst_restorecheck.moc"
