#pragma once

#include <QString>

namespace platform {

enum class RenameResult { Renamed, NameTaken, Failed };

// Gives the file or folder `from` the new name `to` in one step, unless something already has that
// name (a link that leads nowhere and an empty folder too): what has the name is never replaced.
// `from` and `to` are on one file system. A refusal comes with the system's reason in `error`.
RenameResult RenameWithoutReplacing(const QString &from, const QString &to, QString *error);

} // namespace platform
