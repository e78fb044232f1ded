#pragma once

#include "platform/MenuBar.h"

// The program's one menu bar: File, Edit and Commands. The Commands items are bound by name to
// handlers of the main window while one is open.
class MainMenuBar : public platform::MenuBar {
    Q_OBJECT
public:
    // The one instance, built at the first call.
    static MainMenuBar *Instance();

private:
    MainMenuBar();
    void Untitled0();
    void Untitled1();
    void Untitled2();

    void appendTitle(const QString &name, const QString &text);
    void appendItem(const QString &menu, const QString &name, const QString &text, const QString &shortcut = QString(),
                    platform::MenuItem::Kind kind = platform::MenuItem::Kind::Plain);
    void appendSeparator(const QString &menu, const QString &name);
};
