/*
 * Low-level POSIX helpers for files that must stay owner-only: reading a whole regular file under
 * a size cap, copying an open descriptor into a new uniquely named file, and replacing a name with
 * new contents in one step. Every new file comes from createUnique, which makes it 0600, and is
 * filled through writeAll and finish, which retry short and interrupted writes and flush before
 * closing. Replace writes under a hidden sibling name from replacementPrefix, renames that over
 * the target and syncs the folder. Any failure after a file was created unlinks it, and errors
 * become text through reason, from the errno saved at the failing call.
 */
#include "PrivateFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile {

namespace {

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// write may store fewer bytes than asked, so this loops until all are written; EINTR retries the
// same chunk, and any other error is saved in *error and ends the loop. With size 0 it writes
// nothing and returns true.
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
    // The descriptor is closed even after a failed write or fsync; a close error is recorded only
    // when nothing failed earlier, so *error holds the first failure.
    if (::close(fd) != 0 && ok) {
        *error = errno;
        ok = false;
    }
    return ok;
}

// pread with an explicit offset reads from the start whatever the descriptor's position is, and
// leaves that position unchanged. `in` stays open for the caller, while `fd` is closed on every
// path, either by the failure branches or by finish.
bool copyInto(int in, int fd, int *error) {
    char buffer[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(in, buffer, sizeof buffer, at);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            ::close(fd);
            return false;
        }
        if (!writeAll(fd, buffer, n, error)) {
            ::close(fd);
            return false;
        }
        at += n;
    }
    // With every byte already written, finish only flushes and closes.
    return finish(fd, nullptr, 0, error);
}

// A new owner-only file named `prefix` and six unique characters; -1 when it cannot be made.
int createUnique(QByteArray *path, int *error) {
    *path += "XXXXXX";
    // mkostemp overwrites the six X's in place, so *path ends up holding the real name of the
    // created file.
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
    // 16 is the one-byte leading dot plus the fifteen bytes of ".partial-XXXXXX"; with NAME_MAX at
    // 255 the name keeps at most 239 bytes.
    const qsizetype room = NAME_MAX - 16; // "." before it, ".partial-XXXXXX" after
    if (name.size() > room) {
        name.truncate(room);
        // Not in the middle of a character.
        while (!name.isEmpty() && (uchar(name.back()) & 0xC0) == 0x80)
            name.chop(1);
        // The loop above drops trailing UTF-8 continuation bytes and this drops the lead byte they
        // belonged to, so a cut never leaves half a character. A name cut just after a complete
        // "é" (C3 A9) loses both bytes, while a final ASCII byte is kept.
        if (!name.isEmpty() && (uchar(name.back()) & 0x80))
            name.chop(1);
    }
    return QFile::encodeName(info.path()) + "/." + name + ".partial-";
}

} // namespace

OpenResult OpenRegular(const QString &path, int *fd, QString *error) {
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int opened = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) {
        const int failure = errno;
        // A socket cannot be opened at all.
        struct stat info;
        // errno is saved before stat can change it; a name that stats as something other than a
        // regular file is reported as NotRegular, not as a failure.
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
    // The type is checked on the opened descriptor, not on the name, so the answer concerns the
    // very file that was opened even if the name is swapped in between.
    if (!S_ISREG(info.st_mode)) {
        ::close(opened);
        return OpenResult::NotRegular;
    }
    *fd = opened;
    return OpenResult::Opened;
}

bool CopyToUnique(int from, const QString &prefix, QString *created, QString *error) {
    QByteArray path = QFile::encodeName(prefix);
    int failure = 0;
    const int fd = createUnique(&path, &failure);
    if (fd < 0) {
        *error = reason(failure);
        return false;
    }
    // A partly copied file is unlinked before returning, so a failure leaves nothing under the
    // prefix.
    if (!copyInto(from, fd, &failure)) {
        ::unlink(path.constData());
        *error = reason(failure);
        return false;
    }
    *created = QFile::decodeName(path);
    return true;
}

WriteResult Replace(const QString &path, const QByteArray &bytes, QString *error) {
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
    // rename does not follow a link at `path`, so a link there is itself replaced, and readers of
    // the name see either the old file or the whole new one. errno is turned into *error before
    // unlink can change it.
    if (std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        *error = reason(errno);
        ::unlink(temporary.constData());
        return WriteResult::NotCreated;
    }
    // Without syncing the folder, the new name could be lost in a power cut even though the file's
    // bytes are on the disk.
    SyncFolder(QFileInfo(path).path());
    return WriteResult::Written;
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
    // A file whose size is above the limit is refused before any byte is read: with a limit of
    // 268435456, a file of 268435457 bytes gets TooLarge at once.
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
        // The running total is checked again because the file can grow after the fstat.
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
    // stat follows links on both names. If either one cannot be examined the answer is false;
    // equal device and inode numbers mean the same file.
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void SyncFolder(const QString &folder) {
    // A failure to open or fsync the folder is ignored, and SyncFolder returns nothing to report
    // it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace PrivateFile
