#pragma once

#include <QtGlobal>

#include <optional>

struct Sheet;

namespace platform {
class Window;
}

// What the rest of the program tells the entry editors.
namespace EditWindows {

// The sheet's edit window closes without saving when it shows the entry with this key, or any entry
// when no key is given: that entry is gone, and its key may come back naming another one.
void CloseFor(const Sheet &sheet, std::optional<qint64> key = std::nullopt);

// Lock Screen: the open entry editors leave the screen, the window list and the keyboard, and keep
// what they hold (typed text, an edit window's entry, the clipboard tick) for after the login.
void HideAll();

// After the login: the editors that Lock Screen hid come back as they were, at their places and in
// their order above the new main window, none taking the focus. Returns the window that is to have
// it: the editor that had it at the lock, else the main window.
platform::Window *ShowHidden(platform::Window *mainWindow);

} // namespace EditWindows
