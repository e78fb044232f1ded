/*
 * Builds a fixed Qt toolbar from ToolItems. Append reparents each item to the bar and adds a
 * separator, a 16-pixel gap or a QAction for it. Each triggered action is routed through Click,
 * which emits Action only for items that are enabled when clicked.
 */
#include "Toolbar.h"

#include <QAction>
#include <QIcon>
#include <QWidget>

namespace platform {

ToolItem::ToolItem(QObject *parent) : QObject(parent) {}

void ToolItem::SetEnabled(bool enabled) {
    m_enabled = enabled;
    // Before Append gives the item an action, only the flag is kept; Append then copies it onto
    // the new action.
    if (m_action)
        m_action->setEnabled(enabled);
}

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void Toolbar::Append(ToolItem *item) {
    item->setParent(this);
    m_items.push_back(item);
    switch (item->ItemStyle) {
    case ToolItem::Style::Separator:
        addSeparator();
        break;
    case ToolItem::Style::Space: {
        auto *gap = new QWidget(this);
        gap->setFixedWidth(16);
        addWidget(gap);
        break;
    }
    case ToolItem::Style::PushButton: {
        QAction *action = addAction(item->Icon ? QIcon(*item->Icon) : QIcon(), item->Caption);
        action->setToolTip(item->HelpTag);
        action->setObjectName(item->Name);
        action->setEnabled(item->Enabled());
        item->m_action = action;
        // The item pointer is captured, and the item is a child of the bar, so it lives as long as
        // the connection.
        connect(action, &QAction::triggered, this, [this, item] { Click(item); });
        break;
    }
    }
}

ToolItem *Toolbar::Item(int index) const {
    // Any index outside 0..Count()-1, negative ones included, gives nullptr.
    return index >= 0 && index < Count() ? m_items[std::size_t(index)] : nullptr;
}

void Toolbar::Click(ToolItem *item) {
    if (item->Enabled())
        emit Action(item);
}

} // namespace platform
