#pragma once

#include <QString>

namespace platform {

// The user's application-data folder (on Linux the XDG data folder, normally ~/.local/share).
QString ApplicationDataFolder();

// The user's Desktop folder.
QString DesktopFolder();

// The user's home folder.
QString HomeFolder();

// Where files for the user go and file dialogs start: the Desktop folder, or the home folder when
// there is no Desktop folder.
QString DesktopOrHomeFolder();

} // namespace platform
