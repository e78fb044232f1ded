#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// What a path is meant to be.
enum class Kind { Folder, File };

// What stands at a path once symbolic links are followed, seen from the user running the program.
enum class Standing {
    Absent,       // nothing that can be reached
    Own,          // the kind expected, the user's own
    OtherAccount, // the kind expected, another account's
    WrongKind,    // something else
};
Standing Inspect(const QString &path, Kind expected);

// When the path (links followed) is a `kind` of the user's own that lets group or others in at
// all, takes away every permission bit outside `allowed` (0700 for a folder, 0600 for a file). It
// never adds a bit, and leaves alone a path that lets no one else in, is missing, is of another
// kind or is another account's. True when it is the user's own and private afterwards.
bool RestrictToOwner(const QString &path, Kind kind, int allowed);

// Creates the folder and whichever of its parents are missing, each readable by the user only
// (0700) whatever the umask; folders already there keep their modes. On failure `problem` gets a
// line naming the path in the way and why ("… is a file, not a folder", "…: Permission denied").
bool MakeFolders(const QString &path, QString *problem = nullptr);

// A line saying what stands at `path` when it is not a folder ("… is a file, not a folder"), or ""
// when nothing does or a folder does.
QString NotAFolder(const QString &path);

// MakeFolders, then restricts the folder itself to its owner when it is the user's own; true when
// it exists afterwards.
bool CreateOwnerFolder(const QString &path);

// Replaces the file with `bytes`, whole or not at all, readable and writable by its owner only
// (0600) whatever the umask. A symbolic link standing at `path` is replaced itself, never written
// through. A file already there that its owner made read-only is left as it is (false).
bool ReplaceOwnerFile(const QString &path, const QByteArray &bytes);

// From here on the process leaves no core file when it crashes, and no other process of the same
// user may attach to it or read its memory. A program it starts is not affected.
void KeepProcessPrivate();

} // namespace platform
