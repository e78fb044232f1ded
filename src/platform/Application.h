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

    virtual void Event_Open() {}

private:
    MenuBar *m_menuBar = nullptr;
};

} // namespace platform
