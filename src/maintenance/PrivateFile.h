#pragma once

#include <QByteArray>
#include <QString>

// Files that hold every password: created readable and writable by their owner only (0600).
// Each function reports a failure with the system's reason and leaves no partial file behind.
namespace PrivateFile {

enum class OpenResult { Opened, NotRegular, Failed };

// Opens a regular file for reading; the descriptor goes to `fd`, for the caller to close. Checked
// on the opened file, so that a pipe or a device is refused whatever name leads to it, and opening
// never waits for a writer.
OpenResult OpenRegular(const QString &path, int *fd, QString *error);

// Copies the file open at `from`, from its start, to a new file with a unique name that starts
// with `prefix` (a path), flushed to the disk; its path goes to `created`.
bool CopyToUnique(int from, const QString &prefix, QString *created, QString *error);

enum class WriteResult { Written, NotCreated, NotWritten };

// Puts a new file holding the bytes under `path` (not a link): written beside it under a hidden
// name, flushed to the disk and then renamed over the name, so that the name holds either what was
// there or the whole new file. A file already there is never written into.
WriteResult Replace(const QString &path, const QByteArray &bytes, QString *error);

enum class ReadResult { Read, NotRegular, TooLarge, Failed };

// Reads a whole regular file of at most `limit` bytes, opened as OpenRegular does.
ReadResult ReadRegular(const QString &path, qint64 limit, QByteArray *bytes, QString *error);

// Whether two paths name the same file (also through links).
bool SameFile(const QString &a, const QString &b);

// Makes a new name in the folder last through a power cut.
void SyncFolder(const QString &folder);

} // namespace PrivateFile
