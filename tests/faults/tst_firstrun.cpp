// A first run that fails or is cut short: on a full disk, killed half-way, or short of the memory
// that the master password's verifier takes. Each leaves either a whole database or nothing, and
// the next start is a first run that succeeds.
#include "FaultFixture.h"
#include "access/LoginForm.h"
#include "app/App.h"
#include "app/Preferences.h"
#include "mainwindow/Orvalis.h"
#include "platform/Window.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace {

const QString CannotCreate = QStringLiteral("Error - Unable To Create Database");
using faults::fillUp;
using faults::Page;
using faults::SmallDisk;

QStringList applicationData(const testing::Harness &h) {
    QStringList names = QDir(h.home() + QStringLiteral("/.local/share"))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The database a first run makes: three empty tables and the default master password's verifier.
void checkFreshDatabase(const testing::Harness &h) {
    QCOMPARE(h.query(QStringLiteral("PRAGMA integrity_check")), QList<QStringList>{{"ok"}});
    QCOMPARE(h.query(QStringLiteral("SELECT name FROM sqlite_master ORDER BY rowid")),
             (QList<QStringList>{{"tessary"}, {"telephone"}, {"pass"}}));
    QCOMPARE(h.query(QStringLiteral("SELECT count(*) FROM tessary")), QList<QStringList>{{"0"}});
    const QList<QStringList> pass = h.query(QStringLiteral("SELECT Code2, mainpwd FROM pass"));
    QCOMPARE(pass.size(), 1);
    QCOMPARE(pass[0][0], QStringLiteral("1"));
    QCOMPARE(PasswordVerifier::Matches(pass[0][1], EntriesDatabase::DefaultMasterPassword()),
             PasswordVerifier::Match::Yes);
}

} // namespace

class FirstRunTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void fullDiskLeavesAWholeDatabaseOrNone_data();
    void fullDiskLeavesAWholeDatabaseOrNone();
    void killedFirstRunStartsAfresh_data();
    void killedFirstRunStartsAfresh();
    void childShortOfMemoryCreatesNothing();

private:
    QString actor() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/faults_actor"); }
};

void FirstRunTest::fullDiskLeavesAWholeDatabaseOrNone_data() {
    QTest::addColumn<int>("freePages");
    QTest::addColumn<int>("outcome"); // -1 must fail, 1 must succeed, 0 either
    // The new file takes one page of the disk, and its journal another while it is written.
    QTest::newRow("nothing free") << 0 << -1;
    QTest::newRow("1 page free") << 1 << 0;
    QTest::newRow("2 pages free") << 2 << 0;
    QTest::newRow("3 pages free") << 3 << 0;
    QTest::newRow("plenty free") << 500 << 1;
}

void FirstRunTest::fullDiskLeavesAWholeDatabaseOrNone() {
    QFETCH(int, freePages);
    QFETCH(int, outcome);
    const QString share = h->home() + QStringLiteral("/.local/share");
    SmallDisk disk(share, 4 * 1024 * 1024);
    if (!disk.mounted())
        QSKIP("cannot mount a tmpfs here (needs root)");
    Preferences::Load(); // the preferences are in place before the disk fills up
    const QString filler = share + QStringLiteral("/filler");
    QVERIFY(fillUp(filler));
    QVERIFY(QFile::resize(filler, QFileInfo(filler).size() - qint64(freePages) * Page));

    const bool started = App::Instance()->Event_Open();
    const QStringList messages = h->takeMessages();
    QVERIFY2(outcome == 0 || started == (outcome > 0), qPrintable(messages.join(u'|')));
    QCOMPARE(messages.isEmpty(), started);
    if (started) {
        checkFreshDatabase(*h);
        QCOMPARE(applicationData(*h), (QStringList{"Tessary", "Tessary Prefs", "filler"}));
    } else {
        // Nothing is left of it, and start-up ends there: the message names the folder and the reason.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(CannotCreate + u'\n' + h->dataFolder() + QStringLiteral(": ")) &&
                     messages[0].count(u'\n') == 1 && !messages[0].endsWith(QStringLiteral(": ")),
                 qPrintable(messages[0]));
        QCOMPARE(applicationData(*h), (QStringList{"Tessary Prefs", "filler"}));
    }

    // With room again, this start or the next ends with a database that the default password opens.
    QVERIFY(QFile::remove(filler));
    QCOMPARE(App::Instance()->Event_Open(), true);
    QCOMPARE(h->takeMessages(), QStringList());
    checkFreshDatabase(*h);
    QPointer<LoginForm> login = platform::ImplicitInstance<LoginForm>();
    QVERIFY(login && !login->IsClosed());
    QCOMPARE(h->takeMessages(), QStringList());
    login->TextField2->setText(EntriesDatabase::DefaultMasterPassword());
    login->PushButton1->click();
    QVERIFY(!login || login->IsClosed());
    QVERIFY(platform::OpenInstance<Orvalis>());
}

void FirstRunTest::killedFirstRunStartsAfresh_data() {
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("mustBeHalfway");
    // Counted from the moment a folder appears beside the preferences, or a database file in it.
    QTest::newRow("as its folder appears") << "folder" << 0 << true;
    QTest::newRow("as the database file appears") << "file" << 0 << true;
    QTest::newRow("20 ms after the file appears") << "file" << 20 << false;
    QTest::newRow("80 ms after the file appears") << "file" << 80 << false;
    QTest::newRow("200 ms after the file appears") << "file" << 200 << false;
    QTest::newRow("after it ended") << "end" << -1 << false;
}

void FirstRunTest::killedFirstRunStartsAfresh() {
    QFETCH(QString, moment);
    QFETCH(int, delayMs);
    QFETCH(bool, mustBeHalfway);
    QTemporaryDir runtime;
    const QProcessEnvironment env = faults::programEnvironment(*h, runtime.path());
    const QDir share(h->home() + QStringLiteral("/.local/share"));

    const auto reached = [&] {
        const QStringList folders =
            share.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral("Tessary"));
        for (const QString &folder : folders) {
            if (folder == u"Tessary Prefs")
                continue;
            if (moment == u"folder" || QFileInfo::exists(share.filePath(folder) + QStringLiteral("/TSY.qdb")))
                return true;
        }
        return false;
    };

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(actor(), {QStringLiteral("start")});
    QVERIFY(program.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    if (delayMs >= 0) {
        while (!reached() && program.state() == QProcess::Running && clock.elapsed() < 60000)
            QThread::usleep(100);
        QVERIFY2(reached() || !mustBeHalfway, "the first run never came that far");
        QThread::msleep(delayMs);
    } else {
        QVERIFY(program.waitForFinished(60000));
    }
    if (program.state() != QProcess::NotRunning) {
        program.kill(); // SIGKILL
        QVERIFY(program.waitForFinished(10000));
    }
    const bool halfway = !QFileInfo::exists(h->dataFolder());

    // Started again: the login window opens without a word, on a whole new database.
    const faults::ActorReport restart = faults::runActor({actor(), QStringLiteral("start")}, env);
    QVERIFY2(restart.finished && restart.exitCode == 0, restart.errors.constData());
    QCOMPARE(restart.messages(), QStringList());
    QVERIFY(restart.json.value(QStringLiteral("loginOpen")).toBool());
    checkFreshDatabase(*h);
    // What the killed run had begun is gone.
    QCOMPARE(applicationData(*h), (QStringList{"Tessary", "Tessary Prefs"}));
    if (mustBeHalfway)
        QVERIFY2(halfway, "killed too late: the first run had already ended");
}

// The verifier's 64 MiB refused for real: the program runs under `ulimit -v` just above what it
// holds before start-up.
void FirstRunTest::childShortOfMemoryCreatesNothing() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves far more address space than any such limit allows");
#endif
    QTemporaryDir runtime;
    const QProcessEnvironment env = faults::programEnvironment(*h, runtime.path());
    const faults::ActorReport measure = faults::runActor({actor(), QStringLiteral("addressspace")}, env);
    QVERIFY2(measure.finished && measure.exitCode == 0, measure.errors.constData());
    const qint64 held = qint64(measure.json.value(QStringLiteral("bytes")).toDouble());
    QVERIFY(held > 0);
    // Room for the database and the login window's pictures, not for the verifier.
    const qint64 limitKiB = (held + 40 * 1024 * 1024) / 1024;

    const QString script = QStringLiteral("ulimit -v %1 && exec \"$0\" start").arg(limitKiB);
    const faults::ActorReport shortOfMemory =
        faults::runActor({QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, actor()}, env);
    QVERIFY2(shortOfMemory.finished && shortOfMemory.exitCode == 0, shortOfMemory.errors.constData());
    QCOMPARE(shortOfMemory.messages(), QStringList{CannotCreate + u'\n' + h->dataFolder() + QStringLiteral(": ") +
                                                   QString::fromLocal8Bit(std::strerror(ENOMEM))});
    QVERIFY(!shortOfMemory.json.value(QStringLiteral("started")).toBool(true));
    QVERIFY(!shortOfMemory.json.value(QStringLiteral("loginOpen")).toBool());
    QCOMPARE(applicationData(*h), QStringList{"Tessary Prefs"});

    // Without the limit, the next start is a first run that succeeds.
    const faults::ActorReport restart = faults::runActor({actor(), QStringLiteral("start")}, env);
    QVERIFY2(restart.finished && restart.exitCode == 0, restart.errors.constData());
    QCOMPARE(restart.messages(), QStringList());
    QVERIFY(restart.json.value(QStringLiteral("loginOpen")).toBool());
    checkFreshDatabase(*h);
}

TESSARY_TEST_MAIN(FirstRunTest)
#include "tst_firstrun.moc"
