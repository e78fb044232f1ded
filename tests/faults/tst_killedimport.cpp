// The program killed in the middle of replacing a sheet with a 100,000-line import: started again,
// the database opens and the sheet holds either all its former entries or all the imported ones.
#include "FaultFixture.h"
#include "platform/Database.h"
#include "support/TestCase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The import is made large enough that killing it part-way is possible.
const int ImportedLines = 100000;
// This is how many rows the former sheet gets on top of the ones already there. The import must
// replace them all or leave them all.
const int FormerEntries = 2000;

void addFormerEntries(const testing::Harness &h) {
    auto db = h.connect();
    QVERIFY(db);
    // A single prepared statement is bound and executed once per entry.
    auto insert = db->Prepare(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, "
                                             "dateentered1) VALUES (?, ?, ?, ?, ?)"));
    QVERIFY(insert);
    for (int i = 0; i < FormerEntries; ++i) {
        insert->Bind(0, QStringLiteral("Former %1").arg(i));
        insert->Bind(1, QStringLiteral("former%1.example").arg(i));
        insert->Bind(2, QStringLiteral("user%1").arg(i));
        insert->Bind(3, QStringLiteral("secret-%1").arg(i));
        insert->Bind(4, QStringLiteral("1 Jan 2020"));
        insert->SQLExecute();
        QVERIFY(!db->Error());
    }
    // All 2000 rows are committed together. A QVERIFY failure above returns from this helper only.
    db->Commit();
}

QByteArray importFile() {
    QByteArray text;
    text.reserve(ImportedLines * 60);
    for (int i = 0; i < ImportedLines; ++i)
        text += "Imported " + QByteArray::number(i) + ",site" + QByteArray::number(i) + ".example,user" +
                QByteArray::number(i) + ",pw" + QByteArray::number(i) + ",14 Dec 2024\n";
    return text;
}

} // namespace

class KilledImportTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void killedImportLeavesOneWholeSheet_data();
    void killedImportLeavesOneWholeSheet();
};

void KilledImportTest::killedImportLeavesOneWholeSheet_data() {
    QTest::addColumn<bool>("waitForGrowth");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("mustBeHalfway");
    // Counted from the moment the import's journal appears (its transaction began), or from the
    // moment the database file grows: pages of the unfinished import are being written into it.
    QTest::newRow("as the transaction begins") << false << 0 << true;
    QTest::newRow("as the database file grows") << true << 0 << true;
    // After a delay the import may already have finished, so these rows do not demand a mid-import
    // kill.
    QTest::newRow("200 ms into it") << false << 200 << false;
    QTest::newRow("500 ms into it") << false << 500 << false;
    QTest::newRow("after it ended") << false << -1 << false; // -1: once it has ended by itself
}

void KilledImportTest::killedImportLeavesOneWholeSheet() {
    QFETCH(bool, waitForGrowth);
    QFETCH(int, delayMs);
    QFETCH(bool, mustBeHalfway);

    // The starting sheet holds 2003 rows: the 2000 former entries plus three already present.
    h->createDatabase();
    faults::addSampleEntries(*h);
    addFormerEntries(*h);
    const QString sheet = QStringLiteral("SELECT * FROM tessary ORDER BY c1");
    const QList<QStringList> former = h->query(sheet);
    QCOMPARE(former.size(), FormerEntries + 3);
    // The other tables are kept for comparison, to prove that neither the import nor the kill
    // touched them.
    const QList<QStringList> others = h->query(QStringLiteral("SELECT * FROM telephone ORDER BY c2")) +
                                      h->query(QStringLiteral("SELECT * FROM pass ORDER BY Code2"));
    const QString csv = QDir(h->desktop()).filePath(QStringLiteral("big.csv"));
    QVERIFY(faults::writeFile(csv, importFile()));

    QTemporaryDir runtime;
    const QProcessEnvironment env = faults::programEnvironment(*h, runtime.path());
    const QString actor = QCoreApplication::applicationDirPath() + QStringLiteral("/faults_actor");
    const QString journal = h->databaseFile() + QStringLiteral("-journal");

    // The size is taken before the actor starts. The growth row waits for the file to exceed it.
    const qint64 sizeBefore = QFileInfo(h->databaseFile()).size();
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(actor, {QStringLiteral("import"), csv});
    QVERIFY(program.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    const auto ready = [&] {
        return waitForGrowth ? QFileInfo(h->databaseFile()).size() > sizeBefore : QFile::exists(journal);
    };
    // Polling stops when the chosen sign appears, when the actor exits, or after 60 s.
    while (!ready() && program.state() == QProcess::Running && clock.elapsed() < 60000)
        QThread::usleep(100);
    QVERIFY2(ready() || !mustBeHalfway, "the import never came that far");
    // A non-negative delay kills that long after the sign. The value -1 lets the import run to its
    // own end.
    if (delayMs >= 0)
        QThread::msleep(delayMs);
    else
        QVERIFY(program.waitForFinished(120000));
    if (program.state() != QProcess::NotRunning) {
        program.kill(); // SIGKILL
        QVERIFY(program.waitForFinished(10000));
    }

    // Deleting the journal is what commits: one left behind means the import never committed.
    const bool halfway = QFile::exists(journal);
    // An import that ended by itself must have committed and deleted its journal.
    if (delayMs < 0)
        QVERIFY(!halfway);
    if (mustBeHalfway)
        QVERIFY2(halfway, "killed too late: the import had already ended");

    // Started again: the login window opens on the database without a word.
    const faults::ActorReport restart = faults::runActor({actor, QStringLiteral("start")}, env);
    QVERIFY2(restart.finished && restart.exitCode == 0, restart.errors.constData());
    QCOMPARE(restart.messages(), QStringList());
    QVERIFY(restart.json.value(QStringLiteral("loginOpen")).toBool());

    QCOMPARE(h->query(QStringLiteral("PRAGMA integrity_check")), QList<QStringList>{{"ok"}});
    const QList<QStringList> after = h->query(sheet);
    if (halfway) {
        // The journal was left, so the next start rolled the import back, and every former row
        // must be there unchanged.
        QCOMPARE(after, former);
    } else {
        QList<QStringList> imported;
        for (int i = 0; i < ImportedLines; ++i) {
            const QString n = QString::number(i);
            imported << QStringList{n, "Imported " + n, "site" + n + ".example", "user" + n, "pw" + n, "14 Dec 2024"};
        }
        QCOMPARE(after, imported);
    }
    QCOMPARE(h->query(QStringLiteral("SELECT * FROM telephone ORDER BY c2")) +
                 h->query(QStringLiteral("SELECT * FROM pass ORDER BY Code2")),
             others);

    // And the user can go on: the next entry is saved.
    const faults::ActorReport save = faults::runActor({actor, QStringLiteral("save")}, env);
    QVERIFY2(save.finished && save.exitCode == 0, save.errors.constData());
    QCOMPARE(save.messages(), QStringList());
    // One more row than the sheet held after the restart proves the save wrote into the surviving
    // sheet.
    QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary")),
             QList<QStringList>{{QString::number(after.size() + 1)}});
    // The save must commit cleanly and leave no journal behind.
    QVERIFY(!QFile::exists(journal));
}

TESSARY_TEST_MAIN(KilledImportTest)
#include "tst_killedimport.moc"
