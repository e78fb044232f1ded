#pragma once

#include <QString>
#include <QStringList>

// The files the maintenance operations must keep apart from the user's: the program's own data,
// and the temporary files a backup or a restore writes before it gives the result its name.
namespace OwnFiles {

// Where writing to `path` would write once every symbolic link on the way is followed, also when
// the last link leads to a file that does not exist yet.
QString Resolved(const QString &path);

// Whether a file put at `path` (the name itself: a link there is not followed) would be in the
// program's own data: in one of `ownFolders` (the data folder, the preferences folder) by whatever
// path, or in place of one of their files, the database or the lock by whatever name.
bool BelongsToOwnData(const QString &path, const QStringList &ownFolders);

// The start of the name of the file a backup to `target` is written to before it gets its name:
// hidden, beside it.
QString BackupTemporaryPrefix(const QString &target);

// The same for a restore in place of `databaseFile` (a file, not a link to one).
QString RestoreTemporaryPrefix(const QString &databaseFile);

// Removes the temporary files of backups and restores that were stopped half-way: files of the
// user's own whose names have exactly the form those are given, and nothing else.
void RemoveLeftovers();

} // namespace OwnFiles
