// Real copies of the program side by side: a second start while one runs says so and ends at
// once without touching a file; whatever a lock file holds, or whatever is left in its place,
// stops nothing; and a lock that cannot be made ends the start with a word and exit code 1.
#include "app/Module1.h"
#include "faults/FaultFixture.h"
#include "platform/Database.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace testing;

namespace {

const QString AlreadyRunning = QStringLiteral("Tessary is already running.");
const QString LockNotMade = QStringLiteral("Tessary could not start - its lock file could not be made:");
const QString LoginTitle = QStringLiteral("Tessary Login Screen");
const uid_t Nobody = 65534;

// Every path under the folder, the folder included: kind and mode, size, when its contents and
// when its mode or links last changed (to the nanosecond), and a digest of a file's bytes.
QMap<QString, QString> picture(const QString &root) {
    QMap<QString, QString> all;
    QStringList paths{root};
    for (QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        paths << it.next();
    for (const QString &path : paths) {
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        QString line = QStringLiteral("mode %1 size %2 modified %3.%4 changed %5.%6")
                           .arg(info.st_mode, 0, 8)
                           .arg(info.st_size)
                           .arg(info.st_mtim.tv_sec)
                           .arg(info.st_mtim.tv_nsec)
                           .arg(info.st_ctim.tv_sec)
                           .arg(info.st_ctim.tv_nsec);
        if (S_ISREG(info.st_mode))
            line += u' ' + QString::fromLatin1(
                               QCryptographicHash::hash(faults::readFile(path), QCryptographicHash::Sha256).toHex());
        all.insert(path, line);
    }
    return all;
}

QString differences(const QMap<QString, QString> &before, const QMap<QString, QString> &after) {
    QStringList found;
    QStringList paths = before.keys() + after.keys();
    paths.removeDuplicates();
    for (const QString &path : paths) {
        if (before.value(path) != after.value(path))
            found << path + QStringLiteral(": ") + before.value(path, QStringLiteral("(none)")) +
                         QStringLiteral(" -> ") + after.value(path, QStringLiteral("(none)"));
    }
    return found.join(u'\n');
}

int windowCount(const QString &title) {
    return int(XDesktop::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                  QStringLiteral("^%1$").arg(title)})
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size());
}

} // namespace

class SingleCopyTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void secondCopyEndsAndTouchesNothing_data();
    void secondCopyEndsAndTouchesNothing();
    void killedCopyLeavesNothingInTheWay();
    void leftOverLockStopsNothing_data();
    void leftOverLockStopsNothing();
    void unmakeableLockEndsTheStart_data();
    void unmakeableLockEndsTheStart();

private:
    QString lockFile() const { return h->home() + QStringLiteral("/.local/share/Tessary.lock"); }
    QProcessEnvironment environment(const QString &platform) const;
    void startProgram(QProcess &program) const;
    void startFirstCopy(QProcess &program);
    bool loginWindowShown() const;

    mode_t m_umask = 0;
    std::unique_ptr<QTemporaryDir> m_runtime;
    QTemporaryDir m_tools; // the start-up actor, where another account may run it
};

void SingleCopyTest::initTestCase() {
    const QString unavailable = XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    // The copies inherit it: the lock they leave must be private all the same.
    m_umask = ::umask(0);
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(m_tools.isValid());
    QVERIFY(::chmod(QFile::encodeName(m_tools.path()).constData(), 0755) == 0);
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/startup_actor"),
                        m_tools.filePath(QStringLiteral("startup_actor"))));
    QVERIFY(::chmod(QFile::encodeName(m_tools.filePath(QStringLiteral("startup_actor"))).constData(), 0755) == 0);
    if (::geteuid() == 0)
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty(),
                 "running as root needs setpriv (util-linux) to act as an ordinary user");
}

void SingleCopyTest::cleanupTestCase() {
    ::umask(m_umask);
}

QProcessEnvironment SingleCopyTest::environment(const QString &platform) const {
    QProcessEnvironment env = faults::programEnvironment(*h, m_runtime->path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return env;
}

void SingleCopyTest::startProgram(QProcess &program) const {
    program.setProcessEnvironment(environment(QStringLiteral("xcb")));
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary"), QStringList());
    QVERIFY(program.waitForStarted());
}

// A copy that starts holds its lock and has its database in place before it shows its login
// window, however slowly the machine runs; from then on the window is a moment away.
bool SingleCopyTest::loginWindowShown() const {
    QDeadlineTimer deadline(120000);
    while (!(faults::isLocked(lockFile()) && QFile::exists(h->databaseFile())) && !deadline.hasExpired())
        QTest::qWait(50);
    return !XDesktop::WaitForWindow(LoginTitle).isEmpty();
}

// The first copy, in a fresh home: its first run done and its login window up.
void SingleCopyTest::startFirstCopy(QProcess &program) {
    startProgram(program);
    QVERIFY2(loginWindowShown(), "the first copy showed no login window");
    QVERIFY(QFile::exists(h->databaseFile()));
    QVERIFY(faults::isLocked(lockFile()));
    QCOMPARE(Harness::mode(lockFile()), 0600);
}

void SingleCopyTest::secondCopyEndsAndTouchesNothing_data() {
    QTest::addColumn<bool>("realBox");
    QTest::addColumn<bool>("hourOld");
    // The program's own start-up with its message box answered in-process shows the exact text;
    // the real program shows a real box, answered with Return.
    QTest::newRow("start-up, message recorded") << false << false;
    QTest::newRow("start-up, first copy running for an hour") << false << true;
    QTest::newRow("real program, real box") << true << false;
    QTest::newRow("real program, first copy running for an hour") << true << true;
}

void SingleCopyTest::secondCopyEndsAndTouchesNothing() {
    QFETCH(bool, realBox);
    QFETCH(bool, hourOld);
    QProcess first;
    startFirstCopy(first);
    if (QTest::currentTestFailed())
        return;
    // What any start would change if it got that far: it would restrict these modes again and
    // write the preferences anew.
    QVERIFY(::chmod(QFile::encodeName(h->dataFolder()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(h->databaseFile()).constData(), 0644) == 0);
    QVERIFY(QFile::remove(h->prefsFile()));
    if (hourOld) {
        const struct timeval anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        QVERIFY(::utimes(QFile::encodeName(lockFile()).constData(), anHourAgo) == 0);
    }
    const QString data = h->home() + QStringLiteral("/.local/share");
    const QMap<QString, QString> before = picture(data);

    QProcess second;
    if (realBox) {
        startProgram(second);
        const QString box = XDesktop::WaitForWindow(QStringLiteral(" ")); // message boxes have a blank title
        QVERIFY2(!box.isEmpty(), "the second copy showed no message");
        QCOMPARE(windowCount(LoginTitle), 1); // the first copy's
        XDesktop::Focus(box);
        XDesktop::Key(QStringLiteral("Return"));
    } else {
        second.setProcessEnvironment(environment(QStringLiteral("offscreen")));
        second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/startup_actor"), QStringList());
        QVERIFY(second.waitForStarted());
    }
    const bool ended = second.waitForFinished(XDesktop::ProgramAnswersWithinMs);
    if (!ended) {
        second.kill();
        second.waitForFinished();
    }
    QVERIFY2(ended, "the second copy went on running");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    if (!realBox) {
        const QJsonObject report = QJsonDocument::fromJson(second.readAllStandardOutput()).object();
        QCOMPARE(report.value(QStringLiteral("messages")).toArray(), QJsonArray{AlreadyRunning});
        QCOMPARE(report.value(QStringLiteral("exitCode")).toInt(-1), 0);
    }

    const QString changed = differences(before, picture(data));
    QVERIFY2(changed.isEmpty(), qPrintable("the second copy changed:\n" + changed));
    // The first copy runs on, still holding its lock.
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(faults::isLocked(lockFile()));
    QCOMPARE(windowCount(LoginTitle), 1);
    first.kill();
    first.waitForFinished();
}

void SingleCopyTest::killedCopyLeavesNothingInTheWay() {
    QProcess killed;
    startFirstCopy(killed);
    if (QTest::currentTestFailed())
        return;
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFile::exists(lockFile())); // left behind, and held by no one
    QVERIFY(!faults::isLocked(lockFile()));
    QTRY_COMPARE_WITH_TIMEOUT(windowCount(LoginTitle), 0, 10000);

    QProcess next;
    startProgram(next);
    QVERIFY2(loginWindowShown(), "the next copy showed no login window");
    QCOMPARE(windowCount(QStringLiteral(" ")), 0);
    QCOMPARE(next.state(), QProcess::Running);
    QVERIFY(faults::isLocked(lockFile()));
    next.kill();
    next.waitForFinished();
}

namespace {

bool setTimes(const QString &path, time_t when) {
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

// The process number of a process that has ended.
qint64 deadProcess() {
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    gone.waitForFinished();
    return gone.processId() > 0 ? gone.processId() : 999999;
}

bool giveToNobody(const QString &path) {
    return ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
}

} // namespace

void SingleCopyTest::leftOverLockStopsNothing_data() {
    QTest::addColumn<QString>("leftOver");
    QTest::newRow("an empty file, as a power cut soon after a start leaves") << "empty";
    QTest::newRow("the text hello") << "hello";
    QTest::newRow("a link to nothing") << "link to nothing";
    QTest::newRow("a link to a file of the user's") << "link to user file";
    QTest::newRow("a lock written on another machine") << "other host";
    QTest::newRow("an old lock of another machine's process that is gone") << "old lock of another host";
}

// No copy runs: whatever stands in the lock file's place, the next start opens its login window
// without a word, holds the lock, and never writes through a link.
void SingleCopyTest::leftOverLockStopsNothing() {
    QFETCH(QString, leftOver);
    const QString planted = h->home() + QStringLiteral("/planted.lock"); // where a link leads, not there
    const QString notes = h->home() + QStringLiteral("/notes.txt");
    QVERIFY(faults::writeFile(notes, "my own notes\n"));
    QVERIFY(::chmod(QFile::encodeName(notes).constData(), 0644) == 0);
    if (leftOver == u"empty") {
        QVERIFY(faults::writeFile(lockFile(), ""));
    } else if (leftOver == u"hello") {
        QVERIFY(faults::writeFile(lockFile(), "hello"));
    } else if (leftOver == u"link to nothing") {
        QVERIFY(QFile::link(planted, lockFile()));
    } else if (leftOver == u"link to user file") {
        QVERIFY(QFile::link(notes, lockFile()));
    } else if (leftOver == u"other host") {
        QVERIFY(faults::writeFile(lockFile(), "4242\ntessary\nfar-away-host\n"));
    } else {
        QVERIFY(faults::writeFile(lockFile(), QByteArray::number(deadProcess()) + "\ntessary\nfar-away-host\n"));
        QVERIFY(setTimes(lockFile(), ::time(nullptr) - 3 * 24 * 3600));
    }

    QProcess program;
    startProgram(program);
    const bool started = loginWindowShown();
    const int boxes = windowCount(QStringLiteral(" "));
    const bool locked = faults::isLocked(lockFile());
    program.kill();
    program.waitForFinished();
    QVERIFY2(started, "the program showed no login window");
    QCOMPARE(boxes, 0);
    QVERIFY(locked);

    // The lock is a private file of its own; whatever a link led to is as it was.
    struct stat info;
    QVERIFY(::lstat(QFile::encodeName(lockFile()).constData(), &info) == 0);
    QVERIFY2(S_ISREG(info.st_mode), "the lock is not a plain file");
    QCOMPARE(int(info.st_mode & 07777), 0600);
    QVERIFY(!QFileInfo::exists(planted));
    QCOMPARE(faults::readFile(notes), QByteArray("my own notes\n"));
    QCOMPARE(Harness::mode(notes), 0644);
}

void SingleCopyTest::unmakeableLockEndsTheStart_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("its folder not writable, the data folder writable") << "read-only folder";
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("XDG_DATA_HOME names a file") << "data home is a file";
}

// The program never runs without its lock: a lock that cannot be made for any reason but another
// copy ends the start with the path and the reason, exit code 1, and nothing touched.
void SingleCopyTest::unmakeableLockEndsTheStart() {
    QFETCH(QString, obstacle);
    h->createDatabase();
    Module1::Db.reset();
    const QString share = h->home() + QStringLiteral("/.local/share");
    QProcessEnvironment env = environment(QStringLiteral("offscreen"));
    QString lock = lockFile();
    QString reason;
    QString dataHome = share;
    QStringList command{m_tools.filePath(QStringLiteral("startup_actor"))};
    if (obstacle == u"read-only folder") {
        // Root ignores modes: the start runs as an ordinary account that owns the home.
        if (::geteuid() == 0) {
            const QString runtime = h->home() + QStringLiteral("/runtime");
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            for (QDirIterator it(h->home(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                 QDirIterator::Subdirectories);
                 it.hasNext();)
                QVERIFY(giveToNobody(it.next()));
            QVERIFY(giveToNobody(h->home()));
            command.prepend(QStringLiteral("--clear-groups"));
            command.prepend(QStringLiteral("--regid=65534"));
            command.prepend(QStringLiteral("--reuid=65534"));
            command.prepend(QStringLiteral("setpriv"));
        }
        QVERIFY(::chmod(QFile::encodeName(share).constData(), 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(h->dataFolder()).constData(), 0700) == 0);
        reason = QString::fromLocal8Bit(std::strerror(EACCES));
    } else if (obstacle == u"folder") {
        QVERIFY(QDir().mkdir(lockFile()));
        reason = QString::fromLocal8Bit(std::strerror(EISDIR));
    } else {
        dataHome = h->home() + QStringLiteral("/data-home");
        QVERIFY(faults::writeFile(dataHome, "not a folder\n"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        lock = dataHome + QStringLiteral("/Tessary.lock");
        reason = dataHome + QStringLiteral(" is a file, not a folder");
    }
    QMap<QString, QString> before = picture(share);
    before.insert(picture(dataHome));

    const faults::ActorReport report = faults::runActor(command, env);
    QVERIFY(::chmod(QFile::encodeName(share).constData(), 0755) == 0);
    QVERIFY2(report.finished, "the program went on without its lock");
    QCOMPARE(report.exitCode, 1);
    QCOMPARE(report.messages(), QStringList{LockNotMade + u'\n' + lock + u'\n' + reason});
    QCOMPARE(report.json.value(QStringLiteral("exitCode")).toInt(-1), 1);
    QMap<QString, QString> after = picture(share);
    after.insert(picture(dataHome));
    after.insert(share, before.value(share)); // its mode, given back above
    const QString changed = differences(before, after);
    QVERIFY2(changed.isEmpty(), qPrintable("the start changed:\n" + changed));
}

TESSARY_TEST_MAIN(SingleCopyTest)
#include "tst_singlecopy.moc"
