#pragma once

#include <QString>

namespace platform {

// The user's application-data folder (on Linux the XDG data folder, normally ~/.local/share).
QString ApplicationDataFolder();

// Takes out of the process's environment each XDG base folder variable (XDG_DATA_HOME,
// XDG_CONFIG_HOME, …) that holds a relative path, as the XDG rules ask: the folder would depend on
// the folder the program was started from. The defaults under the home folder take their place.
// Before anything looks up a folder.
void IgnoreRelativeBaseFolders();

// The user's Desktop folder.
QString DesktopFolder();

// The user's home folder.
QString HomeFolder();

// Where files for the user go and file dialogs start: the Desktop folder, or the home folder when
// there is no Desktop folder.
QString DesktopOrHomeFolder();

} // namespace platform
