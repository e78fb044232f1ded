#pragma once

// The quit that the system asks for (a logout, a closed terminal): the user's own Quit of the window
// in front, the main window's toolbar Quit while it is open, else the login window's Quit.
void SystemQuit();
