#include "EditWindows.h"

#include "store/Sheets.h"
#include "w_edit_tab0.h"
#include "w_edit_tab1.h"

namespace {

template <class EditWindow> void closeIfShowing(std::optional<qint64> key) {
    EditWindow *window = platform::OpenInstance<EditWindow>();
    if (window && (!key || window->EntryKey == *key))
        window->Close();
}

} // namespace

namespace EditWindows {

void CloseFor(const Sheet &sheet, std::optional<qint64> key) {
    if (sheet.tab == PasswordSheet.tab)
        closeIfShowing<w_edit_tab0>(key);
    else
        closeIfShowing<w_edit_tab1>(key);
}

} // namespace EditWindows
