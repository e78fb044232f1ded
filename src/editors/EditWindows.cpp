#include "EditWindows.h"

#include "store/Sheets.h"
#include "w_edit_tab0.h"
#include "w_edit_tab1.h"
#include "w_insert_tab0.h"
#include "w_insert_tab1.h"

#include <algorithm>
#include <vector>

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

template <class Editor> void addIfHidden(std::vector<platform::Window *> &hidden) {
    Editor *editor = platform::OpenInstance<Editor>();
    if (editor && editor->isHidden())
        hidden.push_back(editor);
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

platform::Window *ShowHidden(platform::Window *mainWindow) {
    std::vector<platform::Window *> hidden;
    addIfHidden<w_insert_tab0>(hidden);
    addIfHidden<w_edit_tab0>(hidden);
    addIfHidden<w_insert_tab1>(hidden);
    addIfHidden<w_edit_tab1>(hidden);
    // Each window raised as it took the focus: the one that had it last stood on top.
    std::stable_sort(hidden.begin(), hidden.end(), [](const platform::Window *a, const platform::Window *b) {
        return a->LastFocusedAt() < b->LastFocusedAt();
    });
    platform::Window *focus = mainWindow;
    for (platform::Window *editor : hidden) {
        editor->SetOwner(mainWindow); // the one it belonged to has closed
        editor->ShowWithoutFocus();
        if (editor->HadFocusWhenHidden())
            focus = editor;
    }
    // A window manager may stack a window shown without the focus below the active one, which depends
    // on what was active as each came: raised once more in order, they stand as they stood.
    for (platform::Window *editor : hidden)
        editor->raise();
    return focus;
}

} // namespace EditWindows
