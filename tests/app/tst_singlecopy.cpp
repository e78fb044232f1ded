// Real copies of the program side by side: a second start while one runs says so and ends at
// once without touching a file, and a copy that was killed leaves nothing that stops the next.
#include "faults/FaultFixture.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QThread>

#include <sys/stat.h>
#include <sys/time.h>

using namespace testing;

namespace {

const QString AlreadyRunning = QStringLiteral("Tessary is already running.");
const QString LoginTitle = QStringLiteral("Tessary Login Screen");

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

private:
    QString lockFile() const { return h->home() + QStringLiteral("/.local/share/Tessary.lock"); }
    qint64 lockHolder() const { return faults::readFile(lockFile()).split('\n').value(0).toLongLong(); }
    QProcessEnvironment environment(const QString &platform) const;
    void startProgram(QProcess &program) const;
    void startFirstCopy(QProcess &program);

    mode_t m_umask = 0;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void SingleCopyTest::initTestCase() {
    const QString unavailable = XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    // The copies inherit it: the lock they leave must be private all the same.
    m_umask = ::umask(0);
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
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

// The first copy, in a fresh home: its first run done and its login window up.
void SingleCopyTest::startFirstCopy(QProcess &program) {
    startProgram(program);
    QVERIFY2(!XDesktop::WaitForWindow(LoginTitle).isEmpty(), "the first copy showed no login window");
    QVERIFY(QFile::exists(h->databaseFile()));
    QCOMPARE(lockHolder(), program.processId());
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
    const bool ended = second.waitForFinished(realBox ? 15000 : 30000);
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
    QCOMPARE(lockHolder(), first.processId());
    QCOMPARE(windowCount(LoginTitle), 1);
    first.kill();
    first.waitForFinished();
}

void SingleCopyTest::killedCopyLeavesNothingInTheWay() {
    QProcess killed;
    startFirstCopy(killed);
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = killed.processId();
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
    QCOMPARE(lockHolder(), pid); // left behind, naming a process that is gone
    QTRY_COMPARE_WITH_TIMEOUT(windowCount(LoginTitle), 0, 10000);

    QProcess next;
    startProgram(next);
    QVERIFY2(!XDesktop::WaitForWindow(LoginTitle).isEmpty(), "the next copy showed no login window");
    QCOMPARE(windowCount(QStringLiteral(" ")), 0);
    QCOMPARE(next.state(), QProcess::Running);
    QCOMPARE(lockHolder(), next.processId());
    next.kill();
    next.waitForFinished();
}

TESSARY_TEST_MAIN(SingleCopyTest)
#include "tst_singlecopy.moc"
