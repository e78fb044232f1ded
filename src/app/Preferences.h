#pragma once

#include <QString>

namespace Preferences {

// Application-data folder / "Tessary Prefs" / "prefs.txt".
QString FolderPath();
QString FilePath();

// Loads the four lines into Module1, creating the folder and the file with the defaults first
// when they are missing.
void Load();

// Replaces the file with the four values Module1 holds.
void Write();

} // namespace Preferences
