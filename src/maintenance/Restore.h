#pragma once

// Puts a backup the user chooses in place of the entries database file and ends the program. It
// needs no main window: the login window offers it too when the database cannot be opened. True
// when a backup was put in place; the program is then ending.
bool RestoreDatabase();
