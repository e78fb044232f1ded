#include "ProcessLock.h"

#include "PrivateModes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A write lock on the whole file that belongs to this open of it (an "open file description"
// lock), never waited for. Unlike flock it reaches the server on NFS whatever the mount's
// local_lock setting, so a copy on another machine that shares the home folder sees it; unlike a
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

// Whether the name still stands for the open file: another start may have replaced a link there.
bool namesFile(const QByteArray &path, int fd) {
    struct stat named;
    struct stat open;
    return ::lstat(path.constData(), &named) == 0 && ::fstat(fd, &open) == 0 && sameFile(named, open);
}

} // namespace

ProcessLock::ProcessLock(const QString &path) : m_path(path) {}

ProcessLock::~ProcessLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

ProcessLock::State ProcessLock::unavailable(const QString &problem) {
    m_problem = problem;
    return State::Unavailable;
}

ProcessLock::State ProcessLock::Take() {
    if (m_fd >= 0)
        return State::Held;
    if (!MakeFolders(QFileInfo(m_path).path(), &m_problem))
        return State::Unavailable;
    const QByteArray path = QFile::encodeName(m_path);
    // Each round ends, or finds that another start has just replaced a link at the name.
    for (int round = 0; round < 8; ++round) {
        // Never opened through a link: a link there is replaced, and what it leads to left alone.
        // Kept from the programs the process starts (a browser), which would hold the lock on.
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == ELOOP) {
            fd = replaceLink();
            if (fd == -2)
                continue;
        }
        if (fd < 0)
            return unavailable(QString::fromLocal8Bit(std::strerror(errno)));
        struct stat info;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return unavailable(m_path + QStringLiteral(" is not a file"));
        }
        if (!lockWhole(fd)) {
            const int error = errno;
            ::close(fd);
            if (error == EAGAIN || error == EACCES)
                return State::HeldElsewhere;
            return unavailable(QString::fromLocal8Bit(std::strerror(error)));
        }
        if (!namesFile(path, fd)) {
            ::close(fd);
            continue;
        }
        if (info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0600)
            ::fchmod(fd, 0600);
        m_fd = fd;
        return State::Held;
    }
    return unavailable(QString::fromLocal8Bit(std::strerror(EAGAIN)));
}

// Puts a new lock file, already locked, in place of the symbolic link at the lock's name, and
// removes the link; its descriptor, -1 with errno set when that cannot be done, -2 when something
// else took the link's place meanwhile. The names are exchanged in one step and only the entry
// that was seen is removed, so a lock file that another start has just put there stays in place.
int ProcessLock::replaceLink() {
    const QByteArray path = QFile::encodeName(m_path);
    struct stat seen;
    if (::lstat(path.constData(), &seen) != 0)
        return -2;
    QByteArray aside = path + ".XXXXXX";
    const int fd = ::mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    const auto giveUp = [&](int result) {
        const int error = errno;
        ::unlink(aside.constData());
        ::close(fd);
        errno = error;
        return result;
    };
    if (!lockWhole(fd))
        return giveUp(-1);
    if (::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, path.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return giveUp(-1);
        // A file system that cannot exchange: the link is replaced outright. Only there, and only
        // with a link at the name, could two starts in the same instant both go on.
        if (::rename(aside.constData(), path.constData()) != 0)
            return giveUp(-1);
        return fd;
    }
    struct stat back;
    if (::lstat(aside.constData(), &back) == 0 && sameFile(back, seen)) {
        ::unlink(aside.constData());
        return fd;
    }
    // Not the link that was seen: it goes back to its name.
    if (::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, path.constData(), RENAME_EXCHANGE) != 0)
        return giveUp(-1);
    return giveUp(-2);
}

} // namespace platform
