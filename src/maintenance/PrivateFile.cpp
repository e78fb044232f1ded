#include "PrivateFile.h"

#include <QFile>

#include <cerrno>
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

bool copyInto(const QString &from, int fd, int *error) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = errno;
        ::close(fd);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            ok = false;
            break;
        }
        if (!writeAll(fd, buffer, n, error)) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (!ok) {
        ::close(fd);
        return false;
    }
    return finish(fd, nullptr, 0, error);
}

} // namespace

bool CopyToUnique(const QString &from, const QString &prefix, QString *created, QString *error) {
    QByteArray path = QFile::encodeName(prefix) + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC); // owner-only
    if (fd < 0) {
        *error = reason(errno);
        return false;
    }
    int failure = 0;
    if (!copyInto(from, fd, &failure)) {
        ::unlink(path.constData());
        *error = reason(failure);
        return false;
    }
    *created = QFile::decodeName(path);
    return true;
}

WriteResult Write(const QString &path, const QByteArray &bytes, QString *error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = reason(errno);
        return WriteResult::NotCreated;
    }
    // A file that was already there keeps its mode through O_CREAT; it gets the private one too.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    int failure = 0;
    if (!finish(fd, bytes.constData(), bytes.size(), &failure)) {
        ::unlink(name.constData());
        *error = reason(failure);
        return WriteResult::NotWritten;
    }
    return WriteResult::Written;
}

MoveResult MoveToNew(const QString &from, const QString &to, QString *error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return MoveResult::Moved;
    int failure = errno;
    // Some file systems cannot rename without replacing; a second name, then dropping the first, can.
    if (failure == EINVAL || failure == ENOSYS || failure == ENOTSUP) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return MoveResult::Moved;
        }
        failure = errno;
    }
    *error = reason(failure);
    return failure == EEXIST ? MoveResult::NameTaken : MoveResult::Failed;
}

ReadResult ReadRegular(const QString &path, qint64 limit, QByteArray *bytes, QString *error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = reason(errno);
        return ReadResult::Failed;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        *error = reason(errno);
        ::close(fd);
        return ReadResult::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadResult::NotRegular;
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

} // namespace PrivateFile
