#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// When the path lets group or others in at all, takes away every permission bit outside
// `allowed` (0700 for a folder, 0600 for a file). It never adds a bit and leaves a path that
// lets no one else in untouched. Follows symbolic links; a missing path is left alone.
bool RestrictToOwner(const QString &path, int allowed);

// Creates the folder (its parents as usual) so that only its owner may enter it, or restricts
// an existing one to its owner; true when it exists afterwards.
bool CreateOwnerFolder(const QString &path);

// Replaces the file with `bytes`, whole or not at all, readable and writable by its owner only
// (0600) whatever the umask. A symbolic link standing at `path` is replaced itself, never written
// through. A file already there that its owner made read-only is left as it is (false).
bool ReplaceOwnerFile(const QString &path, const QByteArray &bytes);

} // namespace platform
