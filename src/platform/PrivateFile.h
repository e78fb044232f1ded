#pragma once

#include <QByteArray>
#include <QString>

// Files that only their owner may read: created readable and writable by their owner only (0600).
// Each function reports a failure with the system's reason and leaves no partial file behind;
// the file CreateUnique makes is its caller's to finish or remove.
namespace platform::PrivateFile {

enum class OpenResult { Opened, NotRegular, Failed };

// Opens a regular file for reading; the descriptor goes to `fd`, for the caller to close. Checked
// on the opened file, so that a pipe or a device is refused whatever name leads to it, and opening
// never waits for a writer.
OpenResult OpenRegular(const QString &path, int *fd, QString *error);

// Creates a new file with a unique name that starts with `prefix` (a path), open for writing at
// `fd`; its path goes to `created`.
bool CreateUnique(const QString &prefix, int *fd, QString *created, QString *error);

// Appends `length` bytes of the file open at `from`, starting at `offset`, to the file open at
// `to`: all that follows `offset` when `length` is negative, fewer when the file ends first.
bool CopyRange(int from, qint64 offset, qint64 length, int to, QString *error);

// Flushes the file open at `fd` to the disk and closes it; a full disk often shows only here.
bool FlushAndClose(int fd, QString *error);

enum class TargetResult { Found, NotRegular, Failed };

// Where a file written to `path` is to be put: a symbolic link at the name is followed only when it
// is the user's own, one link at a time; another account's link is a name like any other. Found:
// `target` is a regular file, nothing, or another account's link. NotRegular: `target` is what
// stands there instead (a folder, a pipe, a device). Failed: why no target was found (a link loop).
TargetResult ReplacementTarget(const QString &path, QString *target, QString *error);

enum class WriteResult { Written, NotCreated, NotWritten, NotRegular };

// Puts a new file holding the bytes under `path`, the name itself (a link there is replaced, never
// followed): written as a file without a name in the folder, flushed to the disk, and only then
// named, so that the name holds either what was there or the whole new file. A file already there
// is never written into; anything there but a regular file or a link is left alone (NotRegular).
// Where the file system has no unnamed files, the new file is written under a hidden name beside.
WriteResult Replace(const QString &path, const QByteArray &bytes, QString *error);

enum class ReadResult { Read, NotRegular, TooLarge, Failed };

// Reads a whole regular file of at most `limit` bytes, opened as OpenRegular does.
ReadResult ReadRegular(const QString &path, qint64 limit, QByteArray *bytes, QString *error);

// Whether two paths name the same file (also through links).
bool SameFile(const QString &a, const QString &b);
// Whether the open file is the one the path names (through links).
bool SameFile(int fd, const QString &path);

// Makes a new name in the folder last through a power cut.
void SyncFolder(const QString &folder);

} // namespace platform::PrivateFile
