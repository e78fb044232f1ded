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

namespace platform {

namespace {

// The standard editing commands, on whichever text control has the focus.
bool runEditCommand(const QString &name) {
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

MenuItem::MenuItem(Kind kind, QObject *parent) : QObject(parent), m_kind(kind), m_action(new QAction(this)) {
    connect(m_action, &QAction::triggered, this, [this] { Trigger(); });
}

void MenuItem::SetText(const QString &text) {
    m_text = text;
    m_action->setText(text);
    m_action->setSeparator(text == u"-");
    if (m_menu)
        m_menu->setTitle(text);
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
    portable.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
    m_action->setShortcut(QKeySequence(portable));
}

bool MenuItem::Enabled() const {
    return m_action->isEnabled();
}

void MenuItem::SetEnabled(bool enabled) {
    m_action->setEnabled(enabled);
    if (m_menu)
        m_menu->menuAction()->setEnabled(enabled);
}

QMenu *MenuItem::Menu() {
    if (!m_menu) {
        m_menu = new QMenu(m_text);
        m_menu->setObjectName(objectName());
        connect(this, &QObject::destroyed, m_menu, &QObject::deleteLater);
    }
    return m_menu;
}

void MenuItem::Append(MenuItem *child) {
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
    return index >= 0 && index < Count() ? m_children[std::size_t(index)] : nullptr;
}

void MenuItem::Bind(Window *owner, std::function<bool()> handler) {
    m_bindings.push_back({owner, std::move(handler)});
}

bool MenuItem::Trigger() {
    if (!Enabled())
        return false;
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
    return runEditCommand(Name());
}

MenuBar::MenuBar(QObject *parent) : QObject(parent) {}

MenuBar::~MenuBar() = default;

void MenuBar::Append(MenuItem *menuTitle) {
    menuTitle->setParent(this);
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
    bar->setNativeMenuBar(false);
    for (MenuItem *menu : m_menus)
        bar->addMenu(menu->Menu());
    return bar;
}

} // namespace platform
