/*
 * Tests for platform::SQLiteDatabase, all run against the one file that path() names. make()
 * builds an object with only a file and a key set, so each test must call Connect or
 * CreateDatabaseFile before it runs SQL. createTable() makes table t and commits it. values()
 * reads t through a separate connection, so a test sees only what was committed to the file.
 * Writes are expected to persist only after Commit, and Close without Commit is expected to
 * discard them.
 */
#include "platform/Database.h"
#include "support/TestCase.h"

#include <QFile>

using platform::SQLiteDatabase;

class DatabaseTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void createdFileReopensWithItsKey();
    void connectRefusesWhatIsNotThisDatabase_data();
    void connectRefusesWhatIsNotThisDatabase();
    void failedWriteCommitsNothing();
    void uncommittedWritesAreDiscardedAtClose();
    void boundTextsRoundTripExactly();
    void twoConnectionsAtOnce();
    void errorsOnAClosedDatabase();
    void changedRowsCountsTheLastStatement_data();
    void changedRowsCountsTheLastStatement();

private:
    // Every helper and test uses this same file, so all connections made within one test share its
    // data.
    QString path() const { return h->home() + QStringLiteral("/test.qdb"); }
    // The returned object is not connected yet. The key defaults to "secret"; the "plain" case
    // passes an empty key instead.
    std::unique_ptr<SQLiteDatabase> make(const QByteArray &key = "secret") const {
        auto db = std::make_unique<SQLiteDatabase>();
        db->DatabaseFile = path();
        db->EncryptionKey = key;
        return db;
    }
    // The Commit here makes the table visible to every later connection. A failed QVERIFY returns
    // only from this helper, though it still marks the test failed.
    void createTable() {
        auto db = make();
        QVERIFY(db->CreateDatabaseFile());
        db->SQLExecute(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, v VARCHAR)"));
        QVERIFY(!db->Error());
        db->Commit();
    }
    // The fresh connection shows committed rows only. A failed Connect yields a marker list rather
    // than aborting, so the caller's QCOMPARE reports it. Ordering by k gives insertion order for
    // automatically assigned keys.
    QStringList values() const {
        QStringList out;
        auto db = make();
        if (!db->Connect())
            return {QStringLiteral("<no connection>")};
        for (auto rs = db->SQLSelect(QStringLiteral("SELECT v FROM t ORDER BY k")); !rs->Eof(); rs->MoveNext())
            out << rs->Field(QStringLiteral("v"));
        return out;
    }
};

void DatabaseTest::createdFileReopensWithItsKey() {
    createTable();
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with this header, so its absence shows the stored bytes are not
    // plain SQLite.
    QVERIFY(!file.read(16).startsWith("SQLite format 3"));
    // Group and other users must have neither read nor write permission on the file.
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    auto db = make();
    QVERIFY(db->Connect());
    db->SQLExecute(QStringLiteral("INSERT INTO t (v) VALUES ('one')"));
    // The first row inserted into an empty table with an INTEGER PRIMARY KEY gets rowid 1.
    QCOMPARE(db->LastRowID(), qint64(1));
    db->Commit();
    db->Close();
    QCOMPARE(values(), QStringList{QStringLiteral("one")});
}

void DatabaseTest::connectRefusesWhatIsNotThisDatabase_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("wrong key") << "wrong key";
    QTest::newRow("text file") << "text";
    QTest::newRow("plain SQLite file") << "plain";
    QTest::newRow("truncated") << "truncated";
}

void DatabaseTest::connectRefusesWhatIsNotThisDatabase() {
    QFETCH(QString, what);
    QByteArray key = "secret";
    if (what == u"wrong key") {
        createTable();
        // This key differs from the one the file was created with only in the case of one letter.
        key = "Secret";
    } else if (what == u"text") {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("just some words, not a database at all\n").repeated(200));
    } else if (what == u"plain") {
        // This file is created with an empty key, then later opened with "secret".
        auto plain = make("");
        QVERIFY(plain->CreateDatabaseFile());
        plain->SQLExecute(QStringLiteral("CREATE TABLE t (k INTEGER)"));
        plain->Commit();
    } else if (what == u"truncated") {
        createTable();
        // Cuts the created file to its first 700 bytes.
        QVERIFY(QFile::resize(path(), 700));
    }
    auto db = make(key);
    QVERIFY(!db->Connect());
    QVERIFY(db->Error());
    QVERIFY(!db->IsConnected());
    // Connect must not create a file that was not there.
    if (what == u"missing")
        QVERIFY(!QFile::exists(path()));
}

void DatabaseTest::failedWriteCommitsNothing() {
    createTable();
    auto db = make();
    QVERIFY(db->Connect());
    db->SQLExecute(QStringLiteral("INSERT INTO t (k, v) VALUES (1, 'kept')"));
    db->Commit();
    // This row reuses k = 1, so it fails on the primary key while the committed 'kept' row stays.
    db->SQLExecute(QStringLiteral("INSERT INTO t (k, v) VALUES (1, 'duplicate key')"));
    QVERIFY(db->Error());
    QCOMPARE(db->ErrorMessage(), QStringLiteral("UNIQUE constraint failed: t.k"));
    // ErrorMessage reports the latest failure, not the first one.
    db->SQLExecute(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
    QCOMPARE(db->ErrorMessage(), QStringLiteral("no such table: nowhere"));
    // Closing without Commit leaves only the row committed earlier.
    db->Close();
    QCOMPARE(values(), QStringList{QStringLiteral("kept")});
}

void DatabaseTest::uncommittedWritesAreDiscardedAtClose() {
    createTable();
    auto db = make();
    QVERIFY(db->Connect());
    db->SQLExecute(QStringLiteral("INSERT INTO t (v) VALUES ('first')"));
    db->SQLExecute(QStringLiteral("INSERT INTO t (v) VALUES ('second')"));
    // Neither insert was committed, so Close drops both.
    db->Close();
    QCOMPARE(values(), QStringList());

    // The same object can connect again after Close.
    QVERIFY(db->Connect());
    db->SQLExecute(QStringLiteral("INSERT INTO t (v) VALUES ('third')"));
    // Rollback discards 'third' alone; 'fourth' is then committed on its own.
    db->Rollback();
    db->SQLExecute(QStringLiteral("INSERT INTO t (v) VALUES ('fourth')"));
    db->Commit();
    db->Close();
    QCOMPARE(values(), QStringList{QStringLiteral("fourth")});
}

void DatabaseTest::boundTextsRoundTripExactly() {
    createTable();
    // The texts are quotes and commas, non-ASCII text including a character outside the BMP, line
    // ends, an embedded NUL, surrounding blanks, a null string and SQL-like text. Binding must
    // store each one unchanged.
    const QStringList texts = {QStringLiteral("it's \"quoted\", with commas"),
                               QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x80\x8f\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d "
                                                 "\xf0\x9f\x94\x91"),
                               QStringLiteral("line one\nline two\r\n"),
                               QString(QStringLiteral("nul") + QChar(0) + QStringLiteral("inside")),
                               QStringLiteral("  blanks  "),
                               QString(),
                               QStringLiteral("'); DROP TABLE t; --")};
    auto db = make();
    QVERIFY(db->Connect());
    auto insert = db->Prepare(QStringLiteral("INSERT INTO t (v) VALUES(?)"));
    QVERIFY(insert);
    for (const QString &text : texts) {
        // The type is set again before every bind of the reused statement.
        insert->BindType(0, platform::PreparedStatement::Type::Text);
        insert->Bind(0, text);
        insert->SQLExecute();
        QVERIFY2(!db->Error(), qPrintable(db->ErrorMessage()));
    }
    db->Commit();
    // The statement is released before the connection closes.
    insert.reset();
    db->Close();
    QCOMPARE(values(), texts);
}

void DatabaseTest::twoConnectionsAtOnce() {
    createTable();
    auto first = make();
    QVERIFY(first->Connect());
    first->SQLExecute(QStringLiteral("INSERT INTO t (v) VALUES ('from first')"));
    first->Commit();

    // A second connection opens while the first is still open, and it sees the row the first
    // committed.
    auto second = make();
    QVERIFY(second->Connect());
    auto rs = second->SQLSelect(QStringLiteral("SELECT v FROM t"));
    QVERIFY(rs && !rs->Eof());
    QCOMPARE(rs->Field(QStringLiteral("v")), QStringLiteral("from first"));
    // Asking for an unknown column name yields an empty string, not an error.
    QCOMPARE(rs->Field(QStringLiteral("no such field")), QString());
    rs.reset();
    second->Close();
    first->Close();
}

void DatabaseTest::changedRowsCountsTheLastStatement_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("boundKey"); // empty: the statement runs as text
    QTest::addColumn<qint64>("changed");

    QTest::newRow("prepared update of one row") << "UPDATE t SET v = 'x' WHERE k = ?"
                                                << "2" << qint64(1);
    QTest::newRow("prepared update of no row") << "UPDATE t SET v = 'x' WHERE k = ?"
                                               << "9" << qint64(0);
    QTest::newRow("update of every row") << "UPDATE t SET v = 'x'"
                                         << "" << qint64(3);
    QTest::newRow("delete of two rows") << "DELETE FROM t WHERE k > 1"
                                        << "" << qint64(2);
    // The final statement in this text is a SELECT, and the count after it is expected to be 0.
    QTest::newRow("a read after a write") << "DELETE FROM t; SELECT count(*) FROM t"
                                          << "" << qint64(0);
    // Key 1 is already taken by the insert in the test, so this insert fails, and the count must
    // be 0 rather than the earlier 3.
    QTest::newRow("a write that fails") << "INSERT INTO t (k, v) VALUES (1, 'taken')"
                                        << "" << qint64(0);
}

void DatabaseTest::changedRowsCountsTheLastStatement() {
    QFETCH(QString, sql);
    QFETCH(QString, boundKey);
    QFETCH(qint64, changed);
    createTable();
    auto db = make();
    QVERIFY(db->Connect());
    // The write before leaves a count of its own that must not show through.
    db->SQLExecute(QStringLiteral("INSERT INTO t (k, v) VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    // One statement that inserts three rows counts as 3.
    QCOMPARE(db->ChangedRows(), qint64(3));

    if (boundKey.isEmpty()) {
        db->SQLExecute(sql);
    } else {
        auto statement = db->Prepare(sql);
        QVERIFY(statement);
        statement->BindType(0, platform::PreparedStatement::Type::Text);
        statement->Bind(0, boundKey);
        statement->SQLExecute();
    }
    QCOMPARE(db->ChangedRows(), changed);
    db->Close();
}

void DatabaseTest::errorsOnAClosedDatabase() {
    auto db = make();
    // No Connect is made, so every call here runs on a closed database. Commit and Close are
    // expected to return quietly.
    db->SQLExecute(QStringLiteral("SELECT 1"));
    QVERIFY(db->Error());
    QVERIFY(!db->SQLSelect(QStringLiteral("SELECT 1")));
    QVERIFY(!db->Prepare(QStringLiteral("SELECT 1")));
    db->Commit();
    db->Close();
}

TESSARY_TEST_MAIN(DatabaseTest)
#include "tst_database.moc"
