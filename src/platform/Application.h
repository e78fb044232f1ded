#pragma once

#include <QApplication>

namespace platform {

class MenuBar;

// The application object: the event loop, the application's menu bar and its version numbers.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    static Application *Instance();

    MenuBar *ApplicationMenuBar() const { return m_menuBar; }
    void SetMenuBar(MenuBar *menuBar) { m_menuBar = menuBar; }

    virtual int MajorVersion() const = 0;
    virtual int MinorVersion() const = 0;
    QString ExecutableFile() const;

    // The application's open event, before the first window; false ends start-up there.
    virtual bool Event_Open() { return true; }

private:
    MenuBar *m_menuBar = nullptr;
};

} // namespace platform
