#pragma once

#include <QByteArray>
#include <QString>

// Files that hold every password: created readable and writable by their owner only (0600).
// Each function reports a failure with the system's reason and leaves no partial file behind.
namespace PrivateFile {

// Copies `from` to a new file with a unique name that starts with `prefix` (a path); its path
// goes to `created`.
bool CopyToUnique(const QString &from, const QString &prefix, QString *created, QString *error);

enum class WriteResult { Written, NotCreated, NotWritten };

// Creates `path`, or empties the file already there, and writes the bytes to it.
WriteResult Write(const QString &path, const QByteArray &bytes, QString *error);

enum class MoveResult { Moved, NameTaken, Failed };

// Gives the file `from` the new name `to` in one step, unless something already has that name: the
// name never shows a partial file and never replaces one. `from` and `to` share a folder.
MoveResult MoveToNew(const QString &from, const QString &to, QString *error);

enum class ReadResult { Read, NotRegular, TooLarge, Failed };

// Reads a whole regular file of at most `limit` bytes. Checked on the opened file, so that a pipe
// or a device is refused whatever name leads to it, and opening never waits for a writer.
ReadResult ReadRegular(const QString &path, qint64 limit, QByteArray *bytes, QString *error);

// Whether two paths name the same file (also through links).
bool SameFile(const QString &a, const QString &b);

} // namespace PrivateFile
