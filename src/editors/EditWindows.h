#pragma once

#include <QtGlobal>

#include <optional>

struct Sheet;

// What the rest of the program tells the edit windows.
namespace EditWindows {

// The sheet's edit window closes without saving when it shows the entry with this key, or any entry
// when no key is given: that entry is gone, and its key may come back naming another one.
void CloseFor(const Sheet &sheet, std::optional<qint64> key = std::nullopt);

} // namespace EditWindows
