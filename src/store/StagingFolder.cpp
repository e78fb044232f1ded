#include "StagingFolder.h"

#include "platform/Rename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "<parent>/.<name>.new-": hidden, and never the name of anything else the program keeps there.
QString prefixFor(const QString &target) {
    const QFileInfo info(target);
    return QDir(info.path()).filePath(u'.' + info.fileName() + QStringLiteral(".new-"));
}

// A staging folder only ever holds files; anything else keeps it from being removed.
void removeStaged(const QString &path) {
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
    ::rmdir(QFile::encodeName(path).constData());
}

void syncFolder(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

StagingFolder::StagingFolder(const QString &target) : m_target(target) {
    QByteArray name = QFile::encodeName(prefixFor(target)) + "XXXXXX";
    if (!::mkdtemp(name.data()))
        return;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        ::rmdir(name.constData());
        return;
    }
    m_fd = fd;
    m_path = QFile::decodeName(name);
}

StagingFolder::~StagingFolder() {
    if (!m_path.isEmpty() && !m_placed)
        removeStaged(m_path);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StagingFolder::MoveIntoPlace() {
    if (m_path.isEmpty() || m_placed)
        return m_placed;
    // What the folder holds reaches the disk before its new name does.
    if (::fsync(m_fd) != 0)
        return false;
    QString error;
    if (platform::RenameWithoutReplacing(m_path, m_target, &error) != platform::RenameResult::Renamed)
        return false;
    m_placed = true;
    syncFolder(QFileInfo(m_target).path());
    return true;
}

void StagingFolder::RemoveAbandoned(const QString &target) {
    const QFileInfo prefix(prefixFor(target));
    const QDir parent = prefix.dir();
    const QStringList names = parent.entryList({prefix.fileName() + u'*'},
                                               QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = parent.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held: a running first run is building it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeStaged(path);
        ::close(fd);
    }
}
