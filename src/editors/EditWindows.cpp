#include "EditWindows.h"

#include "store/Sheets.h"
#include "w_edit_tab0.h"
#include "w_edit_tab1.h"
#include "w_insert_tab0.h"
#include "w_insert_tab1.h"

namespace {

template <class EditWindow> void closeIfShowing(std::optional<qint64> key) {
    EditWindow *window = platform::OpenInstance<EditWindow>();
    if (window && (!key || window->EntryKey == *key))
        window->Close();
}

template <class Editor> void hide() {
    if (Editor *editor = platform::OpenInstance<Editor>())
        editor->Hide();
}

template <class Editor> void showIfHidden(platform::Window *mainWindow) {
    Editor *editor = platform::OpenInstance<Editor>();
    if (!editor || !editor->isHidden())
        return;
    editor->SetOwner(mainWindow); // the one it belonged to has closed
    editor->Show();
}

} // namespace

namespace EditWindows {

void CloseFor(const Sheet &sheet, std::optional<qint64> key) {
    if (sheet.tab == PasswordSheet.tab)
        closeIfShowing<w_edit_tab0>(key);
    else
        closeIfShowing<w_edit_tab1>(key);
}

void HideAll() {
    hide<w_insert_tab0>();
    hide<w_edit_tab0>();
    hide<w_insert_tab1>();
    hide<w_edit_tab1>();
}

void ShowHidden(platform::Window *mainWindow) {
    showIfHidden<w_insert_tab0>(mainWindow);
    showIfHidden<w_edit_tab0>(mainWindow);
    showIfHidden<w_insert_tab1>(mainWindow);
    showIfHidden<w_edit_tab1>(mainWindow);
}

} // namespace EditWindows
