#include "StagingFolder.h"

#include "platform/PrivateFile.h"
#include "platform/Rename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

// What a creation puts in its folder: the database and its journal.
bool isCreationFile(int folder, const char *name) {
    struct stat info;
    return (std::strcmp(name, "TSY.qdb") == 0 || std::strcmp(name, "TSY.qdb-journal") == 0) &&
           ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// Removes the staging folder open as `folder` when it holds nothing but what a creation puts in
// it; anything else in it (a file or folder of the user's) keeps it whole. Never recursive.
void removeStaged(int folder, const QString &path) {
    const int listed = ::dup(folder);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    QList<QByteArray> files;
    bool onlyCreation = true;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        onlyCreation = onlyCreation && isCreationFile(folder, entry->d_name);
        files << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    if (!onlyCreation)
        return;
    for (const QByteArray &file : files)
        ::unlinkat(folder, file.constData(), 0);
    ::rmdir(QFile::encodeName(path).constData());
}

} // namespace

StagingFolder::StagingFolder(const QString &target) : m_target(target) {
    QByteArray name = QFile::encodeName(prefixFor(target)) + "XXXXXX";
    if (!::mkdtemp(name.data())) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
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
        removeStaged(m_fd, m_path);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StagingFolder::MoveIntoPlace() {
    if (m_path.isEmpty() || m_placed)
        return m_placed;
    // What the folder holds reaches the disk before its new name does.
    if (::fsync(m_fd) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (platform::RenameWithoutReplacing(m_path, m_target, &m_error) != platform::RenameResult::Renamed)
        return false;
    m_placed = true;
    platform::PrivateFile::SyncFolder(QFileInfo(m_target).path());
    return true;
}

void StagingFolder::RemoveAbandoned(const QString &target) {
    const QFileInfo prefix(prefixFor(target));
    const QDir parent = prefix.dir();
    // Exactly the names mkdtemp makes from the prefix: six of its letters and digits, and nothing
    // after them ("$" would also match before a final line break).
    const QRegularExpression made(QRegularExpression::anchoredPattern(QRegularExpression::escape(prefix.fileName()) +
                                                                      QStringLiteral("[A-Za-z0-9]{6}")));
    const QStringList names = parent.entryList({prefix.fileName() + u'*'},
                                               QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!made.match(name).hasMatch())
            continue;
        const QString path = parent.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held: a running first run is building it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeStaged(fd, path);
        ::close(fd);
    }
}
