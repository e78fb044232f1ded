/*
 * Menus and their items for every window of the program, each item wrapping one QAction that all
 * windows share. Choosing an item, by click or shortcut, reaches Trigger, which runs the handler
 * of the most recently bound window that is still open. Failing that, a Quit item quits and an
 * editing item acts on the focused text control. A title item makes its QMenu on first need, and
 * appending a child puts the child's action into that menu. With AutoEnable on, the enabled state
 * is worked out again whenever the name, text, bindings or an owner window's open state change.
 * MenuBar keeps the titles in order and builds one menu bar widget per window over the same menus.
 */
#include "MenuBar.h"

#include "System.h"
#include "Window.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace platform {

namespace {

// These names count as always answered, so an auto-enabled editing item stays enabled with no
// window bound to it.
bool isEditCommand(const QString &name) {
    return name == u"EditUndo" || name == u"EditCut" || name == u"EditCopy" || name == u"EditPaste" ||
           name == u"EditClear" || name == u"EditSelectAll";
}

// The standard editing commands, on whichever text control has the focus.
bool runEditCommand(const QString &name) {
    // With no focused widget every cast below yields null and the command reports false.
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        if (name == u"EditUndo")
            line->undo();
        else if (name == u"EditCut")
            line->cut();
        else if (name == u"EditCopy")
            line->copy();
        else if (name == u"EditPaste")
            line->paste();
        else if (name == u"EditClear")
            line->del();
        else if (name == u"EditSelectAll")
            line->selectAll();
        else
            return false;
        return true;
    }
    // QTextEdit and QPlainTextEdit share no base with these methods, so the generic lambda below
    // serves both with one body.
    auto *text = qobject_cast<QTextEdit *>(focus);
    auto *plain = qobject_cast<QPlainTextEdit *>(focus);
    if (!text && !plain)
        return false;
    const auto run = [&](auto *edit) {
        if (name == u"EditUndo")
            edit->undo();
        else if (name == u"EditCut")
            edit->cut();
        else if (name == u"EditCopy")
            edit->copy();
        else if (name == u"EditPaste")
            edit->paste();
        else if (name == u"EditClear")
            edit->textCursor().removeSelectedText();
        else if (name == u"EditSelectAll")
            edit->selectAll();
        else
            return false;
        return true;
    };
    return text ? run(text) : run(plain);
}

} // namespace

// The application context lets the shortcut fire in any window, not only the one whose menu bar
// holds the action.
MenuItem::MenuItem(Kind kind, QObject *parent) : QObject(parent), m_kind(kind), m_action(new QAction(this)) {
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_action, &QAction::triggered, this, [this] { Trigger(); });
}

void MenuItem::SetName(const QString &name) {
    // The name is kept as the object name; enabling is worked out again because an editing name
    // makes the item answered.
    setObjectName(name);
    autoEnable();
}

void MenuItem::SetAutoEnable(bool on) {
    m_autoEnable = on;
    autoEnable();
}

void MenuItem::SetText(const QString &text) {
    m_text = text;
    // The text "-" turns the item into a separator.
    const bool separator = text == u"-";
    m_action->setSeparator(separator);
    // A separator's text would be drawn beside its line.
    m_action->setText(separator ? QString() : text);
    // A menu made before the text was set gets the new title too.
    if (m_menu)
        m_menu->setTitle(text);
    autoEnable();
}

bool MenuItem::Visible() const {
    return m_action->isVisible();
}

void MenuItem::SetVisible(bool visible) {
    m_action->setVisible(visible);
}

void MenuItem::SetKeyboardShortcut(const QString &shortcut) {
    m_shortcut = shortcut;
    QString portable = shortcut;
    // For example "Cmd+S" becomes "Ctrl+S", which QKeySequence maps to the Command key on macOS.
    portable.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
    m_action->setShortcut(QKeySequence(portable));
}

bool MenuItem::Enabled() const {
    return m_action->isEnabled();
}

void MenuItem::SetEnabled(bool enabled) {
    m_action->setEnabled(enabled);
    // The menu's own action, shown in the parent menu or bar, follows the item's state.
    if (m_menu)
        m_menu->menuAction()->setEnabled(enabled);
}

QMenu *MenuItem::Menu() {
    if (!m_menu) {
        // The menu has no QObject parent; the connection below deletes it with the item. Enabling
        // is worked out again, since having a menu makes the item answered.
        m_menu = new QMenu(m_text);
        m_menu->setObjectName(objectName());
        connect(this, &QObject::destroyed, m_menu, &QObject::deleteLater);
        autoEnable();
    }
    return m_menu;
}

void MenuItem::Append(MenuItem *child) {
    // The item becomes the child's QObject parent and so deletes it.
    child->setParent(this);
    m_children.push_back(child);
    Menu()->addAction(child->m_action);
}

MenuItem *MenuItem::Child(const QString &name) const {
    for (MenuItem *child : m_children) {
        if (child->Name() == name)
            return child;
    }
    return nullptr;
}

MenuItem *MenuItem::Item(int index) const {
    // An out-of-range index, such as 3 with three children, gives nullptr.
    return index >= 0 && index < Count() ? m_children[std::size_t(index)] : nullptr;
}

void MenuItem::Bind(Window *owner, std::function<bool()> handler) {
    // Bindings whose window is deleted (a null QPointer) or closed are dropped before the new one
    // is added.
    std::erase_if(m_bindings, [](const Binding &b) { return !b.owner || b.owner->IsClosed(); });
    m_bindings.push_back({owner, std::move(handler)});
    connect(owner, &Window::Closed, this, &MenuItem::autoEnable); // windows close before they go
    autoEnable();
}

bool MenuItem::answered() const {
    // Quit, title, separator and editing items need no binding to count as answered.
    if (m_kind == Kind::Quit || m_menu || m_action->isSeparator() || isEditCommand(Name()))
        return true;
    return std::any_of(m_bindings.begin(), m_bindings.end(),
                       [](const Binding &b) { return b.owner && !b.owner->IsClosed(); });
}

void MenuItem::autoEnable() {
    if (m_autoEnable)
        SetEnabled(answered());
}

bool MenuItem::Trigger() {
    if (!Enabled())
        return false;
    // Newest first, so the window bound last wins. The handler's result is ignored: running it
    // counts as handled.
    for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
        if (it->owner && !it->owner->IsClosed()) {
            it->handler();
            return true;
        }
    }
    if (m_kind == Kind::Quit) {
        Quit(0);
        return true;
    }
    // False when no text control has the focus or the name is no editing command.
    return runEditCommand(Name());
}

MenuBar::MenuBar(QObject *parent) : QObject(parent) {}

MenuBar::~MenuBar() = default;

void MenuBar::Append(MenuItem *menuTitle) {
    menuTitle->setParent(this);
    // The menu is made now, so CreateWidget can add it.
    menuTitle->Menu();
    m_menus.push_back(menuTitle);
}

MenuItem *MenuBar::Child(const QString &name) const {
    for (MenuItem *menu : m_menus) {
        if (menu->Name() == name)
            return menu;
    }
    return nullptr;
}

MenuItem *MenuBar::FindItem(const QString &name) const {
    // Breadth first: a title is found before an item of the same name inside the menus.
    std::vector<MenuItem *> pending(m_menus.begin(), m_menus.end());
    while (!pending.empty()) {
        MenuItem *item = pending.front();
        pending.erase(pending.begin());
        if (item->Name() == name)
            return item;
        for (int i = 0; i < item->Count(); ++i)
            pending.push_back(item->Item(i));
    }
    return nullptr;
}

MenuItem *MenuBar::Item(int index) const {
    return index >= 0 && index < Count() ? m_menus[std::size_t(index)] : nullptr;
}

QMenuBar *MenuBar::CreateWidget(QWidget *parent) {
    auto *bar = new QMenuBar(parent);
    // Not the native bar, so each window gets a widget of its own.
    bar->setNativeMenuBar(false);
    for (MenuItem *menu : m_menus)
        bar->addMenu(menu->Menu());
    return bar;
}

} // namespace platform
