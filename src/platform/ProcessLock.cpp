#include "ProcessLock.h"

#include "PrivateModes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A write lock on the whole file that belongs to this open of it (an "open file description"
// lock), never waited for. Unlike flock it reaches the server on NFS whatever the mount's
// local_lock setting, so a copy on another machine that shares the folder sees it; unlike a
// classic fcntl lock it is not dropped when some other descriptor of the file is closed.
bool lockWhole(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name in the folder still stands for the open file: another start may have replaced
// what was there.
bool namesFile(int folder, const QByteArray &name, int fd) {
    struct stat named;
    struct stat open;
    return ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           sameFile(named, open);
}

// A name beside `name` that nothing else has, as mkstemp would make it, and the new file's
// descriptor; -1 with errno set when none can be made.
int createAside(int folder, const QByteArray &name, QByteArray *aside) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        *aside = name + '.';
        for (int i = 0; i < 6; ++i)
            *aside += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::openat(folder, aside->constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

ProcessLock::ProcessLock(const QString &folder, const QString &fileName, Folder folderRule)
    : m_folderPath(folder), m_fileName(fileName), m_folderRule(folderRule) {}

ProcessLock::~ProcessLock() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folder >= 0)
        ::close(m_folder);
}

QString ProcessLock::Path() const {
    return QDir(m_folderPath).filePath(m_fileName);
}

ProcessLock::State ProcessLock::unavailable(const QString &problem) {
    m_problem = problem;
    return State::Unavailable;
}

ProcessLock::State ProcessLock::Take() {
    if (m_held)
        return State::Held;
    if (m_folderRule == Folder::Make && !MakeFolders(m_folderPath, &m_problem))
        return State::Unavailable;
    // Resolved once, here: the lock file is looked up in this folder only, whatever a link on the
    // way leads to later. A folder that is held must be opened for reading; otherwise its search
    // permission is all that is needed.
    const int folderMode = m_folderRule == Folder::Hold ? O_RDONLY : O_PATH;
    m_folder = ::open(QFile::encodeName(m_folderPath).constData(), folderMode | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return unavailable(systemReason(errno));
    State state;
    struct stat folder;
    if (::fstat(m_folder, &folder) != 0) {
        state = unavailable(systemReason(errno));
    } else if (m_folderRule == Folder::Hold && ::flock(m_folder, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        state = error == EWOULDBLOCK ? State::HeldElsewhere : unavailable(systemReason(error));
    } else {
        state = takeFile(folder.st_uid == ::geteuid());
    }
    if (state != State::Held || m_folderRule != Folder::Hold) {
        ::close(m_folder);
        m_folder = -1;
    }
    m_held = state == State::Held;
    return state;
}

ProcessLock::State ProcessLock::takeFile(bool ownFolder) {
    const QByteArray name = QFile::encodeName(m_fileName);
    // Nothing can be written in a folder the lock file cannot be made in: there the folder's own
    // lock is enough, and the program still reads what the folder holds.
    const auto failed = [&](int error) {
        if (m_folderRule == Folder::Hold &&
            (error == EROFS || (error == EACCES && ::faccessat(m_folder, ".", W_OK, AT_EACCESS) != 0)))
            return State::Held;
        return unavailable(systemReason(error));
    };
    // Each round ends, or finds that another start has just replaced what stood at the name.
    for (int round = 0; round < 8; ++round) {
        // Never opened through a link: a link there is replaced, and what it leads to left alone.
        // Kept from the programs the process starts (a browser), which would hold the lock on.
        int fd = ::openat(m_folder, name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat info;
        if (fd < 0) {
            const int error = errno;
            // In a folder of the user's own, a file left there that cannot be opened (read-only,
            // another account's) is replaced as a link is; it is never written into.
            const bool replaceable =
                error == ELOOP || (error == EACCES && ownFolder &&
                                   ::fstatat(m_folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0);
            if (!replaceable)
                return failed(error);
            fd = replace();
        } else if (ownFolder && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid != ::geteuid()) {
            // Another account's file in the user's own folder: its owner could hold the lock at will.
            ::close(fd);
            fd = replace();
        }
        if (fd == -2)
            continue;
        if (fd < 0)
            return failed(errno);
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return unavailable(Path() + QStringLiteral(" is not a file"));
        }
        if (!lockWhole(fd)) {
            const int error = errno;
            ::close(fd);
            if (error == EAGAIN || error == EACCES)
                return State::HeldElsewhere;
            return unavailable(systemReason(error));
        }
        if (!namesFile(m_folder, name, fd)) {
            ::close(fd);
            continue;
        }
        if (info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0600)
            ::fchmod(fd, 0600);
        m_fd = fd;
        return State::Held;
    }
    return unavailable(systemReason(EAGAIN));
}

// Puts a new lock file, already locked, in place of what stands at the lock's name (a link, or a
// file that is not to be used), and removes that; its descriptor, -1 with errno set when that
// cannot be done, -2 when something else took the name meanwhile. The names are exchanged in one
// step and only the entry that was seen is removed, so a lock file that another start has just
// put there stays in place.
int ProcessLock::replace() {
    const QByteArray name = QFile::encodeName(m_fileName);
    struct stat seen;
    if (::fstatat(m_folder, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return -2;
    QByteArray aside;
    const int fd = createAside(m_folder, name, &aside);
    if (fd < 0)
        return -1;
    const auto giveUp = [&](int result) {
        const int error = errno;
        ::unlinkat(m_folder, aside.constData(), 0);
        ::close(fd);
        errno = error;
        return result;
    };
    if (!lockWhole(fd))
        return giveUp(-1);
    if (::renameat2(m_folder, aside.constData(), m_folder, name.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return giveUp(-1);
        // A file system that cannot exchange: the name is replaced outright. Only there, and only
        // with something to replace at the name, could two starts in the same instant both go on.
        if (::renameat(m_folder, aside.constData(), m_folder, name.constData()) != 0)
            return giveUp(-1);
        return fd;
    }
    struct stat back;
    if (::fstatat(m_folder, aside.constData(), &back, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(back, seen)) {
        ::unlinkat(m_folder, aside.constData(), 0);
        return fd;
    }
    // Not what was seen: it goes back to its name.
    if (::renameat2(m_folder, aside.constData(), m_folder, name.constData(), RENAME_EXCHANGE) != 0)
        return giveUp(-1);
    return giveUp(-2);
}

} // namespace platform
