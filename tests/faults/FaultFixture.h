#pragma once

#include "support/Harness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// What the fault tests share: entries to lose, a picture of every table, and the actor process.
namespace faults {

inline QString literal(const QString &text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Entries with the characters that go wrong first: quotes, commas, line breaks, non-ASCII.
inline void addSampleEntries(const testing::Harness &h) {
    const QList<QStringList> passwords = {{"Bank", "bank.example", "alice", "pw-one", "1 Jan 2020"},
                                          {"It's mine, \"quoted\"", "x.example", "bob", "p,w\ntwo", "2 Feb 2021"},
                                          {"Ünïcödé ✓", "", "", "pw-three", ""}};
    for (const QStringList &p : passwords)
        h.exec(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, dateentered1) "
                              "VALUES (%1, %2, %3, %4, %5)")
                   .arg(literal(p[0]), literal(p[1]), literal(p[2]), literal(p[3]), literal(p[4])));
    h.exec(QStringLiteral("INSERT INTO telephone (tname1, tadd1, temail1, thomephone1, tmobile1) "
                          "VALUES ('Carol', '1 Main St', 'carol@mail.example', '0123', '0456')"));
}

// Every row of the three tables, in key order, every field as text.
inline QList<QStringList> snapshot(const testing::Harness &h) {
    QList<QStringList> all;
    for (const char *select :
         {"SELECT 'tessary', * FROM tessary ORDER BY c1", "SELECT 'telephone', * FROM telephone ORDER BY c2",
          "SELECT 'pass', * FROM pass ORDER BY Code2"})
        all += h.query(QString::fromLatin1(select));
    return all;
}

inline QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Whether some process holds the lock that keeps a second copy of the program from starting on the
// file: a write lock of an open file (fcntl's OFD locks, which conflict with every other open of it).
inline bool isLocked(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// The environment a program started by a test runs in: the harness's home, offscreen.
inline QProcessEnvironment programEnvironment(const testing::Harness &h, const QString &runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), h.home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), h.home() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h.home() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), h.home() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// faults_actor's report: what the user was shown and the state it left.
struct ActorReport {
    bool finished = false;
    int exitCode = -1;
    QJsonObject json;
    QByteArray errors;

    QStringList messages() const {
        QStringList texts;
        for (const auto &value : json.value(QStringLiteral("messages")).toArray())
            texts << value.toString();
        return texts;
    }
};

// Runs the actor to its end; `command` is the actor and its arguments, optionally behind setpriv.
inline ActorReport runActor(const QStringList &command, const QProcessEnvironment &env, int timeoutMs = 60000) {
    ActorReport report;
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return report;
    }
    report.finished = process.exitStatus() == QProcess::NormalExit;
    report.exitCode = process.exitCode();
    report.json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    report.errors = process.readAllStandardError();
    return report;
}

const int Page = 4096;

// A small tmpfs mounted over a folder for the length of a test.
class SmallDisk {
public:
    SmallDisk(const QString &folder, qint64 bytes) : m_folder(QFile::encodeName(folder)) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Whether a program that has shown its last message ends within the time; one that goes on
// running is ended.
inline bool endsInTime(QProcess &program, int timeoutMs) {
    const bool ended = program.waitForFinished(timeoutMs);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    return ended;
}

// Fills the disk that holds `path` up to the last byte.
inline bool fillUp(const QString &path) {
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    // Whatever did not fit in whole blocks.
    QFile rest(path);
    if (!rest.open(QIODevice::Append | QIODevice::Unbuffered))
        return false;
    while (rest.write(block.left(Page)) == Page) {
    }
    return true;
}

} // namespace faults
