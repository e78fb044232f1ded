#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

class Window;

// An item of a MenuBar: a menu title (once items are appended to it), a command, or a separator
// (text "-"). Items named EditUndo, EditCut, EditCopy, EditPaste, EditClear and EditSelectAll do
// the standard editing command on the focused text control; a Quit item quits. With AutoEnable on,
// an item is enabled only while something answers it. Shortcuts work in every window of the
// program, as they do under an application-wide menu bar.
class MenuItem : public QObject {
    Q_OBJECT
public:
    enum class Kind { Plain, Quit, Application };

    explicit MenuItem(Kind kind = Kind::Plain, QObject *parent = nullptr);

    Kind ItemKind() const { return m_kind; }
    QString Name() const { return objectName(); }
    void SetName(const QString &name);
    bool AutoEnable() const { return m_autoEnable; }
    void SetAutoEnable(bool on);
    QString Text() const { return m_text; }
    void SetText(const QString &text);
    bool Visible() const;
    void SetVisible(bool visible);
    // "Cmd+" and a key: the platform's command modifier with that key.
    QString KeyboardShortcut() const { return m_shortcut; }
    void SetKeyboardShortcut(const QString &shortcut);
    bool Enabled() const;
    void Enable() { SetEnabled(true); }
    void SetEnabled(bool enabled);

    void Append(MenuItem *child);
    MenuItem *Child(const QString &name) const;
    int Count() const { return int(m_children.size()); }
    MenuItem *Item(int index) const;

    // Binds a handler of one window to this item; it runs while that window is open.
    void Bind(Window *owner, std::function<bool()> handler);
    // Chooses the item as the user does; false when nothing handled it.
    bool Trigger();

    QAction *Action() const { return m_action; }
    QMenu *Menu(); // the menu of a title item

private:
    bool answered() const;
    void autoEnable();

    Kind m_kind;
    bool m_autoEnable = false;
    QString m_text;
    QString m_shortcut;
    QAction *m_action;
    QMenu *m_menu = nullptr;
    std::vector<MenuItem *> m_children;
    struct Binding {
        QPointer<Window> owner;
        std::function<bool()> handler;
    };
    std::vector<Binding> m_bindings;
};

// A menu bar: menu title items appended in order. Each window shows it through its own menu bar
// widget made by CreateWidget; all of them share these menus and actions.
class MenuBar : public QObject {
    Q_OBJECT
public:
    explicit MenuBar(QObject *parent = nullptr);
    ~MenuBar() override;

    void Append(MenuItem *menuTitle);
    MenuItem *Child(const QString &name) const;
    // Any item of the bar by name, the items inside the menus included.
    MenuItem *FindItem(const QString &name) const;
    int Count() const { return int(m_menus.size()); }
    MenuItem *Item(int index) const;

    QMenuBar *CreateWidget(QWidget *parent);

private:
    std::vector<MenuItem *> m_menus;
};

} // namespace platform
