#include "PrivateFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::PrivateFile {

namespace {

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const char *data, qsizetype size, int *error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Writes, flushes to the disk and closes; a full disk often shows only at the flush or the close.
bool finish(int fd, const char *data, qsizetype size, int *error) {
    bool ok = writeAll(fd, data, size, error);
    if (ok && ::fsync(fd) != 0) {
        *error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        *error = errno;
        ok = false;
    }
    return ok;
}

// A new owner-only file named `prefix` and six unique characters; -1 when it cannot be made.
int createUnique(QByteArray *path, int *error) {
    *path += "XXXXXX";
    const int fd = ::mkostemp(path->data(), O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    // mkostemp's 0600 passes through the umask; the file is the owner's whatever that holds.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    return fd;
}

// The hidden name beside `path` that its replacement is written under, short enough for the folder.
QByteArray replacementPrefix(const QString &path) {
    const QFileInfo info(path);
    QByteArray name = QFile::encodeName(info.fileName());
    const qsizetype room = NAME_MAX - 16; // "." before it, ".partial-XXXXXX" after
    if (name.size() > room) {
        name.truncate(room);
        // Not in the middle of a character.
        while (!name.isEmpty() && (uchar(name.back()) & 0xC0) == 0x80)
            name.chop(1);
        if (!name.isEmpty() && (uchar(name.back()) & 0x80))
            name.chop(1);
    }
    return QFile::encodeName(info.path()) + "/." + name + ".partial-";
}

// As many links as the system itself follows for one name.
constexpr int MaxLinks = 40;

QByteArray folderOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// Gives the open unnamed file `self` (its /proc/self/fd name) a new name that starts with `prefix`
// and ends in six letters or digits, as mkstemp would.
bool nameHidden(const QByteArray &self, const QByteArray &prefix, QByteArray *hidden, int *error) {
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
            *error = errno;
            return false;
        }
        QByteArray name = prefix;
        for (const unsigned char r : random)
            name += Letters[r % (sizeof Letters - 1)];
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            *hidden = name;
            return true;
        }
        if (errno != EEXIST) {
            *error = errno;
            return false;
        }
    }
    *error = EEXIST;
    return false;
}

// Renames the complete file `from` over `name`, unless what has come to stand there meanwhile is
// neither a regular file nor a link; `from` is gone afterwards either way.
WriteResult placeOver(const QByteArray &from, const QByteArray &name, QString *error) {
    struct stat there;
    if (::lstat(name.constData(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
        ::unlink(from.constData());
        return WriteResult::NotRegular;
    }
    if (std::rename(from.constData(), name.constData()) != 0) {
        const int failure = errno;
        ::unlink(from.constData());
        *error = reason(failure);
        return WriteResult::NotCreated;
    }
    SyncFolder(QFile::decodeName(folderOf(name)));
    return WriteResult::Written;
}

// For a file system without unnamed files: written under the hidden name from the start, so that
// a kill half-way leaves that name behind.
WriteResult replaceThroughHiddenName(const QString &path, const QByteArray &bytes, QString *error) {
    QByteArray temporary = replacementPrefix(path);
    int failure = 0;
    const int fd = createUnique(&temporary, &failure);
    if (fd < 0) {
        *error = reason(failure);
        return WriteResult::NotCreated;
    }
    if (!finish(fd, bytes.constData(), bytes.size(), &failure)) {
        ::unlink(temporary.constData());
        *error = reason(failure);
        return WriteResult::NotWritten;
    }
    return placeOver(temporary, QFile::encodeName(path), error);
}

} // namespace

OpenResult OpenRegular(const QString &path, int *fd, QString *error) {
    const QByteArray native = QFile::encodeName(path);
    const int opened = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) {
        const int failure = errno;
        // A socket cannot be opened at all.
        struct stat info;
        if (::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return OpenResult::NotRegular;
        *error = reason(failure);
        return OpenResult::Failed;
    }
    struct stat info;
    if (::fstat(opened, &info) != 0) {
        *error = reason(errno);
        ::close(opened);
        return OpenResult::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(opened);
        return OpenResult::NotRegular;
    }
    *fd = opened;
    return OpenResult::Opened;
}

bool CreateUnique(const QString &prefix, int *fd, QString *created, QString *error) {
    QByteArray path = QFile::encodeName(prefix);
    int failure = 0;
    const int opened = createUnique(&path, &failure);
    if (opened < 0) {
        *error = reason(failure);
        return false;
    }
    *fd = opened;
    *created = QFile::decodeName(path);
    return true;
}

bool CopyRange(int from, qint64 offset, qint64 length, int to, QString *error) {
    char buffer[1 << 16];
    off_t at = off_t(offset);
    while (length != 0) {
        const std::size_t want = length < 0 ? sizeof buffer : std::size_t(std::min<qint64>(length, sizeof buffer));
        const ssize_t n = ::pread(from, buffer, want, at);
        if (n == 0)
            break;
        int failure = 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = reason(errno);
            return false;
        }
        if (!writeAll(to, buffer, n, &failure)) {
            *error = reason(failure);
            return false;
        }
        at += n;
        if (length > 0)
            length -= n;
    }
    return true;
}

bool FlushAndClose(int fd, QString *error) {
    int failure = 0;
    if (!finish(fd, nullptr, 0, &failure)) {
        *error = reason(failure);
        return false;
    }
    return true;
}

TargetResult ReplacementTarget(const QString &path, QString *target, QString *error) {
    QByteArray at = QFile::encodeName(path);
    for (int links = 0;; ++links) {
        struct stat info;
        if (::lstat(at.constData(), &info) != 0) {
            const int failure = errno;
            if (failure != ENOENT) {
                *error = reason(failure);
                return TargetResult::Failed;
            }
            break; // a new file
        }
        // Another account's link is not followed: in a folder others may write to (/tmp) it could
        // lead anywhere the user may write.
        if (S_ISREG(info.st_mode) || (S_ISLNK(info.st_mode) && info.st_uid != ::geteuid()))
            break;
        if (!S_ISLNK(info.st_mode)) {
            *target = QFile::decodeName(at);
            return TargetResult::NotRegular;
        }
        if (links == MaxLinks) {
            *error = reason(ELOOP);
            return TargetResult::Failed;
        }
        char text[PATH_MAX];
        const ssize_t length = ::readlink(at.constData(), text, sizeof text);
        if (length < 0 || length == ssize_t(sizeof text)) {
            *error = reason(length < 0 ? errno : ENAMETOOLONG);
            return TargetResult::Failed;
        }
        const QByteArray next(text, length);
        at = next.startsWith('/') ? next : folderOf(at) + '/' + next;
    }
    *target = QFile::decodeName(at);
    return TargetResult::Found;
}

WriteResult Replace(const QString &path, const QByteArray &bytes, QString *error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(folderOf(name).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int failure = errno;
        if (failure == EOPNOTSUPP || failure == EISDIR || failure == EINVAL)
            return replaceThroughHiddenName(path, bytes, error);
        *error = reason(failure);
        return WriteResult::NotCreated;
    }
    // O_TMPFILE's 0600 passes through the umask; the file is the owner's whatever that holds.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    int failure = 0;
    bool written = writeAll(fd, bytes.constData(), bytes.size(), &failure);
    if (written && ::fsync(fd) != 0) {
        failure = errno;
        written = false;
    }
    if (!written) {
        ::close(fd);
        *error = reason(failure);
        return WriteResult::NotWritten;
    }
    // Closed only once it has a name: an unnamed file vanishes with its last descriptor.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    // Straight under a free name, in one step; a name that is taken gets the file by a rename from
    // a hidden one, the one moment at which a kill leaves a (complete) file beside it.
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
        ::close(fd);
        SyncFolder(QFile::decodeName(folderOf(name)));
        return WriteResult::Written;
    }
    failure = errno;
    QByteArray hidden;
    const bool named = failure == EEXIST && nameHidden(self, replacementPrefix(path), &hidden, &failure);
    // The data reached the disk at the flush: closing a flushed file can report nothing new.
    ::close(fd);
    if (!named) {
        *error = reason(failure);
        return WriteResult::NotCreated;
    }
    return placeOver(hidden, name, error);
}

ReadResult ReadRegular(const QString &path, qint64 limit, QByteArray *bytes, QString *error) {
    int fd = -1;
    switch (OpenRegular(path, &fd, error)) {
    case OpenResult::Opened:
        break;
    case OpenResult::NotRegular:
        return ReadResult::NotRegular;
    case OpenResult::Failed:
        return ReadResult::Failed;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        *error = reason(errno);
        ::close(fd);
        return ReadResult::Failed;
    }
    if (info.st_size > limit) {
        ::close(fd);
        return ReadResult::TooLarge;
    }
    // The size is only a first guess: the file may grow while it is read, or report none at all.
    QByteArray data;
    data.reserve(qsizetype(info.st_size) + 1);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = reason(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (data.size() + n > limit) {
            ::close(fd);
            return ReadResult::TooLarge;
        }
        data.append(buffer, n);
    }
    ::close(fd);
    *bytes = std::move(data);
    return ReadResult::Read;
}

bool SameFile(const QString &a, const QString &b) {
    struct stat first, second;
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool SameFile(int fd, const QString &path) {
    struct stat open, named;
    if (::fstat(fd, &open) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void SyncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace platform::PrivateFile
