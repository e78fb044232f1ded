#pragma once

#include "Picture.h"

#include <QObject>
#include <QString>
#include <QToolBar>

#include <vector>

class QAction;

namespace platform {

class Toolbar;

// One item of a Toolbar: a push button with icon and caption, or one of two kinds of spacer.
class ToolItem : public QObject {
    Q_OBJECT
public:
    enum class Style { PushButton, Space, Separator };

    explicit ToolItem(QObject *parent = nullptr);

    QString Name;
    Style ItemStyle = Style::PushButton;
    QString Caption;
    QString HelpTag;
    Picture Icon;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    // The action a button is shown by; nullptr for spacers and before the item is appended.
    QAction *Action() const { return m_action; }

private:
    friend class Toolbar;
    QAction *m_action = nullptr;
    bool m_enabled = true;
};

// A window toolbar showing icons with captions under them; a click on a button raises Action.
class Toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar(QWidget *parent = nullptr);

    void Append(ToolItem *item);
    int Count() const { return int(m_items.size()); }
    ToolItem *Item(int index) const;

    // Raises the action event for an item as a click does.
    void Click(ToolItem *item);

signals:
    void Action(platform::ToolItem *item);

private:
    std::vector<ToolItem *> m_items;
};

} // namespace platform
