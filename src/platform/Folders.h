#pragma once

#include <QString>

namespace platform {

// The user's application-data folder (on Linux the XDG data folder, normally ~/.local/share).
QString ApplicationDataFolder();

// The user's Desktop folder.
QString DesktopFolder();

// Creates a folder (and its parents) that only the owner may enter; true when it exists afterwards.
bool CreatePrivateFolder(const QString &path);

} // namespace platform
