// A data folder or database file that the program may read but not write: every write is refused
// with the database's own message, and every stored entry is still there afterwards.
//
// Root ignores file modes, so when the tests run as root the action runs as the user nobody.
#include "FaultFixture.h"
#include "support/TestCase.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const uid_t Nobody = 65534;

bool giveToNobody(const QString &path) {
    return ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
}

bool setMode(const QString &path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

const QString FolderRefused = QStringLiteral("unable to open database file");
const QString FileRefused = QStringLiteral("attempt to write a readonly database");
const QString DeleteQuestion = QStringLiteral("Delete this Record\n\nBank\nAre You Sure?");
const QString SheetQuestion =
    QStringLiteral("Delete ALL My Passwords?\nThis will delete ALL the data!\n\nAre You Sure?");
const QString ImportQuestion =
    QStringLiteral("This will import a CSV file\ninto 'My Passwords' section\nIs that what you want to do?\n\nIf you "
                   "are unsure select 'NO' and create a backup first");

} // namespace

class ReadOnlyTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedWriteKeepsEveryEntry_data();
    void refusedWriteKeepsEveryEntry();

private:
    bool m_asNobody = false;
    QTemporaryDir m_tools;
    QString m_actor;
};

void ReadOnlyTest::initTestCase() {
    m_asNobody = ::geteuid() == 0;
    QVERIFY(m_tools.isValid());
    // Copied where nobody may run it, whatever the modes of the build tree.
    QVERIFY(setMode(m_tools.path(), 0755));
    m_actor = m_tools.filePath(QStringLiteral("faults_actor"));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/faults_actor"), m_actor));
    QVERIFY(setMode(m_actor, 0755));
    if (m_asNobody)
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty(),
                 "running as root needs setpriv (util-linux) to act as an ordinary user");
}

void ReadOnlyTest::refusedWriteKeepsEveryEntry_data() {
    QTest::addColumn<QString>("locked");
    QTest::addColumn<QStringList>("action");
    QTest::addColumn<QStringList>("messages");

    const QStringList actions[] = {{"save"},        {"update"},          {"delete"},
                                   {"deletesheet"}, {"import", "<csv>"}, {"masterpassword", "5079", "new master"}};
    for (const QString &locked : {QStringLiteral("folder"), QStringLiteral("file")}) {
        const QString refused = locked == u"folder" ? FolderRefused : FileRefused;
        for (const QStringList &action : actions) {
            QStringList messages;
            if (action[0] == u"delete")
                messages << DeleteQuestion;
            else if (action[0] == u"deletesheet")
                messages << SheetQuestion;
            else if (action[0] == u"import")
                messages << ImportQuestion;
            messages << refused;
            QTest::addRow("%s read-only, %s", qPrintable(locked), qPrintable(action[0]))
                << locked << action << messages;
        }
    }
}

void ReadOnlyTest::refusedWriteKeepsEveryEntry() {
    QFETCH(QString, locked);
    QFETCH(QStringList, action);
    QFETCH(QStringList, messages);

    h->createDatabase();
    faults::addSampleEntries(*h);
    const QList<QStringList> before = faults::snapshot(*h);
    QCOMPARE(before.size(), 3 + 1 + 1);
    const QByteArray bytesBefore = faults::readFile(h->databaseFile());

    const QString csv = QDir(h->desktop()).filePath(QStringLiteral("import.csv"));
    QVERIFY(faults::writeFile(csv, "New,new.example,me,pw,today\n"));
    action.replaceInStrings(QStringLiteral("<csv>"), csv);

    // The home and the Desktop may be read but not written; the data folder and the file are the
    // user's own, with their write bits taken away.
    const QString runtime = h->home() + QStringLiteral("/runtime");
    QVERIFY(QDir().mkpath(runtime));
    for (const QString &readable :
         {h->home(), h->home() + QStringLiteral("/.local"), h->home() + QStringLiteral("/.local/share"), h->desktop()})
        QVERIFY(setMode(readable, 0755));
    QVERIFY(setMode(csv, 0644));
    QVERIFY(setMode(runtime, 0700));
    if (m_asNobody) {
        for (const QString &own : {runtime, h->dataFolder(), h->databaseFile()})
            QVERIFY(giveToNobody(own));
    }
    if (locked == u"folder")
        QVERIFY(setMode(h->dataFolder(), 0500));
    else
        QVERIFY(setMode(h->databaseFile(), 0400));

    QStringList command{m_actor};
    if (m_asNobody)
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), m_actor};
    const faults::ActorReport report = faults::runActor(command + action, faults::programEnvironment(*h, runtime));
    QVERIFY2(report.finished && report.exitCode == 0, report.errors.constData());

    // The user is told, and nothing else happened.
    QCOMPARE(report.messages(), messages);
    QCOMPARE(report.json.value(QStringLiteral("quits")).toArray().size(), 0);
    QCOMPARE(report.json.value(QStringLiteral("listRows")).toInt(), 3);
    if (action[0] == u"save" || action[0] == u"update") {
        // The window stays open with what was typed, to be saved once the fault is mended.
        const QJsonArray typed = report.json.value(QStringLiteral("editorTexts")).toArray();
        QCOMPARE(typed.size(), 5);
        QCOMPARE(typed[0].toString(), QStringLiteral("Typed info"));
        QCOMPARE(typed[3].toString(), QStringLiteral("typed password"));
    }
    if (action[0] == u"masterpassword")
        QCOMPARE(report.json.value(QStringLiteral("windowOpen")).toBool(), false);

    // Afterwards, as its owner again, through a second connection: every entry as it was.
    QVERIFY(setMode(h->dataFolder(), 0700));
    QVERIFY(setMode(h->databaseFile(), 0600));
    QCOMPARE(faults::readFile(h->databaseFile()), bytesBefore);
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"TSY.qdb"});
    QCOMPARE(faults::snapshot(*h), before);
}

TESSARY_TEST_MAIN(ReadOnlyTest)
#include "tst_readonly.moc"
