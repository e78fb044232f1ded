#pragma once

#include "platform/Window.h"

#include <QApplication>
#include <QPointer>

// How many windows of a class are open (closed ones may still await deletion).
template <class W> int openWindows() {
    int count = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        auto *window = qobject_cast<W *>(widget);
        if (window && !window->IsClosed())
            ++count;
    }
    return count;
}

// A closed window deletes itself at the next turn of the event loop, which opening the main window
// may already take: tests hold windows in a QPointer and ask through here.
template <class W> bool isClosed(const QPointer<W> &window) {
    return !window || window->IsClosed();
}
