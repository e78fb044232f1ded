// Real copies of the program side by side: a second start while one runs says so and ends at
// once without touching a file, whatever path leads it to the data folder and whichever lock file
// has been deleted; whatever a lock file holds, or whatever is left in its place, stops nothing;
// and a lock that cannot be made ends the start with a word and exit code 1.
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
    return int(XDesktop::Windows(title).size());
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
    void twoFirstRunsAtOnce();
    void twoHomesOnOneDataFolder_data();
    void twoHomesOnOneDataFolder();
    void deletedLockFileFreesNothing_data();
    void deletedLockFileFreesNothing();
    void leftOverLockStopsNothing_data();
    void leftOverLockStopsNothing();
    void unopenableLeftOverIsReplaced_data();
    void unopenableLeftOverIsReplaced();
    void unmakeableLockEndsTheStart_data();
    void unmakeableLockEndsTheStart();

private:
    QString lockFile() const { return h->home() + QStringLiteral("/.local/share/Tessary.lock"); }
    QString folderLockFile() const { return h->dataFolder() + QStringLiteral("/TSY.lock"); }
    QProcessEnvironment environment(const QString &platform) const;
    faults::ActorReport startUntilLogin(const QProcessEnvironment &env, bool asNobody = false) const;
    void handHomeToNobody(QProcessEnvironment &env) const;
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

// The start-up actor up to the start of its event loop; as the user nobody when asked.
faults::ActorReport SingleCopyTest::startUntilLogin(const QProcessEnvironment &env, bool asNobody) const {
    QStringList command{m_tools.filePath(QStringLiteral("startup_actor")), QStringLiteral("untillogin")};
    if (asNobody)
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                  command;
    return faults::runActor(command, env, XDesktop::ProgramAnswersWithinMs);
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

// Two starts at the same moment in a fresh home: one makes the database; the other says a copy runs,
// or, once that copy has ended, opens what it made. Neither fails, and one database is made.
void SingleCopyTest::twoFirstRunsAtOnce() {
    QProcess starts[2];
    for (QProcess &start : starts) {
        start.setProcessEnvironment(environment(QStringLiteral("offscreen")));
        start.start(m_tools.filePath(QStringLiteral("startup_actor")), {QStringLiteral("untillogin")});
    }
    int loggedIn = 0;
    for (QProcess &start : starts) {
        QVERIFY(start.waitForFinished(XDesktop::ProgramAnswersWithinMs));
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 0);
        const QJsonObject report = QJsonDocument::fromJson(start.readAllStandardOutput()).object();
        const QJsonArray messages = report.value(QStringLiteral("messages")).toArray();
        if (report.value(QStringLiteral("loginShown")).toBool()) {
            QCOMPARE(messages, QJsonArray());
            ++loggedIn;
        } else {
            QCOMPARE(messages, QJsonArray{AlreadyRunning});
        }
    }
    QVERIFY(loggedIn >= 1);
    QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM pass")), QList<QStringList>{{"1"}});
    QCOMPARE(QDir(h->home() + QStringLiteral("/.local/share"))
                 .entryList({QStringLiteral(".Tessary.new-*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

void SingleCopyTest::twoHomesOnOneDataFolder_data() {
    QTest::addColumn<bool>("bothLinked");
    QTest::newRow("both data folders links to one shared folder") << true;
    QTest::newRow("one home's data folder, the other's a link to it") << false;
}

// Two homes reach one database through their data folders: a start in the second home meets the
// copy running from the first at the folder, and ends as it would in the same home.
void SingleCopyTest::twoHomesOnOneDataFolder() {
    QFETCH(bool, bothLinked);
    h->createDatabase();
    Module1::Db.reset();
    QTemporaryDir shared;
    QTemporaryDir secondHome;
    QString folder = h->dataFolder();
    if (bothLinked) {
        folder = shared.filePath(QStringLiteral("Tessary"));
        QVERIFY(QDir().rename(h->dataFolder(), folder));
        QVERIFY(QFile::link(folder, h->dataFolder()));
    }
    const QString secondShare = secondHome.filePath(QStringLiteral(".local/share"));
    QVERIFY(QDir().mkpath(secondShare));
    QVERIFY(QFile::link(folder, secondShare + QStringLiteral("/Tessary")));
    QProcess first;
    startFirstCopy(first);
    if (QTest::currentTestFailed())
        return;
    const QMap<QString, QString> before = picture(folder);

    QProcessEnvironment env = environment(QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), secondHome.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), secondShare);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), secondHome.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), secondHome.filePath(QStringLiteral(".cache")));
    const faults::ActorReport report = startUntilLogin(env);
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY2(report.finished, report.errors.constData());
    QCOMPARE(report.messages(), QStringList{AlreadyRunning});
    QCOMPARE(report.exitCode, 0);
    QVERIFY(!report.json.value(QStringLiteral("loginShown")).toBool());
    const QString changed = differences(before, picture(folder));
    QVERIFY2(changed.isEmpty(), qPrintable("the second copy changed:\n" + changed));
    QVERIFY(faults::isLocked(folder + QStringLiteral("/TSY.lock")));
    first.kill();
    first.waitForFinished();
}

void SingleCopyTest::deletedLockFileFreesNothing_data() {
    QTest::addColumn<bool>("bothDeleted");
    QTest::newRow("the lock file beside the data folder") << false;
    QTest::newRow("both lock files") << true;
}

// A lock file deleted while a copy runs opens no way past it.
void SingleCopyTest::deletedLockFileFreesNothing() {
    QFETCH(bool, bothDeleted);
    QProcess first;
    startFirstCopy(first);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFile::remove(lockFile()));
    if (bothDeleted)
        QVERIFY(QFile::remove(folderLockFile()));

    const faults::ActorReport report = startUntilLogin(environment(QStringLiteral("offscreen")));
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY2(report.finished, report.errors.constData());
    QCOMPARE(report.messages(), QStringList{AlreadyRunning});
    QCOMPARE(report.exitCode, 0);
    QVERIFY(!report.json.value(QStringLiteral("loginShown")).toBool());
    first.kill();
    first.waitForFinished();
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

// Root ignores modes: a start that must meet them runs as nobody, who is given the whole home and
// a runtime folder in it.
void SingleCopyTest::handHomeToNobody(QProcessEnvironment &env) const {
    const QString runtime = h->home() + QStringLiteral("/runtime");
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    for (QDirIterator it(h->home(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        QVERIFY(giveToNobody(it.next()));
    QVERIFY(giveToNobody(h->home()));
}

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

void SingleCopyTest::unopenableLeftOverIsReplaced_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("leftOver");
    QTest::newRow("beside the data folder, read-only") << "beside"
                                                       << "read-only";
    QTest::newRow("beside the data folder, another account's") << "beside"
                                                               << "theirs";
    QTest::newRow("in the data folder, read-only") << "in"
                                                   << "read-only";
    QTest::newRow("in the data folder, another account's") << "in"
                                                           << "theirs";
    QTest::newRow("none, in a data folder that cannot be written") << "in"
                                                                   << "read-only folder";
}

// A lock file left in a folder of the user's own that the program cannot open is replaced by a
// private one of the user's, never written into, and the start goes on to its login window. In a
// data folder that cannot be written, where nothing can change, the folder's own lock is enough.
void SingleCopyTest::unopenableLeftOverIsReplaced() {
    QFETCH(QString, where);
    QFETCH(QString, leftOver);
    const bool asNobody = ::geteuid() == 0;
    if (leftOver == u"theirs" && !asNobody)
        QSKIP("giving a file to another account needs root");
    h->createDatabase();
    Module1::Db.reset();
    QProcessEnvironment env = environment(QStringLiteral("offscreen"));
    if (asNobody)
        handHomeToNobody(env);
    const QString lock = where == u"beside" ? lockFile() : folderLockFile();
    const QByteArray native = QFile::encodeName(lock);
    const QByteArray dataFolder = QFile::encodeName(h->dataFolder());
    struct stat planted {};
    if (leftOver == u"read-only folder") {
        QVERIFY(::chmod(dataFolder.constData(), 0500) == 0);
    } else {
        QVERIFY(faults::writeFile(lock, "left over\n"));
        if (leftOver == u"read-only")
            QVERIFY(!asNobody || giveToNobody(lock));
        else
            QVERIFY(::chown(native.constData(), 0, 0) == 0);
        QVERIFY(::chmod(native.constData(), leftOver == u"read-only" ? 0400 : 0600) == 0);
        QVERIFY(::lstat(native.constData(), &planted) == 0);
    }

    const faults::ActorReport report = startUntilLogin(env, asNobody);
    QVERIFY(::chmod(dataFolder.constData(), 0700) == 0);
    QVERIFY2(report.finished, report.errors.constData());
    QCOMPARE(report.messages(), QStringList());
    QCOMPARE(report.exitCode, 0);
    QVERIFY(report.json.value(QStringLiteral("loginShown")).toBool());
    struct stat now;
    if (leftOver == u"read-only folder") {
        QVERIFY(::lstat(native.constData(), &now) != 0);
    } else {
        QVERIFY(::lstat(native.constData(), &now) == 0);
        QVERIFY2(S_ISREG(now.st_mode), "the lock is not a plain file");
        QVERIFY2(now.st_ino != planted.st_ino, "the left-over file is still in place");
        QCOMPARE(now.st_uid, asNobody ? Nobody : ::geteuid());
        QCOMPARE(int(now.st_mode & 07777), 0600);
    }
    // Nothing is left beside it, under a name of the replacement's.
    const QFileInfo info(lock);
    QCOMPARE(
        info.dir().entryList({info.fileName() + QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::System),
        QStringList());
}

void SingleCopyTest::unmakeableLockEndsTheStart_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("its folder not writable, the data folder writable") << "read-only folder";
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("a folder in the place of the data folder's lock") << "folder in the data folder";
    QTest::newRow("another account's, in a shared folder of theirs") << "their lock in a shared folder";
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
    if (obstacle == u"read-only folder" || obstacle == u"their lock in a shared folder") {
        if (::geteuid() == 0) {
            handHomeToNobody(env);
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                      command;
        } else if (obstacle == u"their lock in a shared folder") {
            QSKIP("giving a folder to another account needs root");
        }
        if (obstacle == u"read-only folder") {
            QVERIFY(::chmod(QFile::encodeName(share).constData(), 0555) == 0);
            QVERIFY(::chmod(QFile::encodeName(h->dataFolder()).constData(), 0700) == 0);
        } else {
            // A folder open to all, as /tmp is: what another account left in it is theirs to remove.
            QVERIFY(faults::writeFile(lock, "theirs\n"));
            for (const QString &path : {share, lock})
                QVERIFY(::chown(QFile::encodeName(path).constData(), 0, 0) == 0);
            QVERIFY(::chmod(QFile::encodeName(share).constData(), 01777) == 0);
            QVERIFY(::chmod(QFile::encodeName(lock).constData(), 0600) == 0);
        }
        reason = QString::fromLocal8Bit(std::strerror(EACCES));
    } else if (obstacle == u"folder") {
        QVERIFY(QDir().mkdir(lockFile()));
        reason = QString::fromLocal8Bit(std::strerror(EISDIR));
    } else if (obstacle == u"folder in the data folder") {
        lock = folderLockFile();
        QVERIFY(QDir().mkdir(lock));
        // As every earlier start leaves it.
        QVERIFY(faults::writeFile(lockFile(), ""));
        QVERIFY(::chmod(QFile::encodeName(lockFile()).constData(), 0600) == 0);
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
