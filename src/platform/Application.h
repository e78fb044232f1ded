#pragma once

#include <QApplication>

class QNetworkAccessManager;

namespace platform {

class MenuBar;

// The application object: the event loop, the application's menu bar and its version numbers.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    static Application *Instance();

    MenuBar *ApplicationMenuBar() const { return m_menuBar; }
    void SetMenuBar(MenuBar *menuBar) { m_menuBar = menuBar; }

    virtual int MajorVersion() const = 0;
    virtual int MinorVersion() const = 0;
    QString ExecutableFile() const;

    // The application's open event, before the first window; false ends start-up there.
    virtual bool Event_Open() { return true; }

    // The network manager of every HTTP transfer, on the GUI thread from its first use to the end of
    // the application object: Qt's HTTP thread then always gets to drop what a transfer leaves it.
    QNetworkAccessManager &Network();
    // Whether a transfer was given up at its deadline while Qt may still wait for the system (a name
    // lookup), which the application object's teardown would wait for too.
    bool TransferAbandoned() const { return m_transferAbandoned; }
    void NoteTransferAbandoned() { m_transferAbandoned = true; }

private:
    MenuBar *m_menuBar = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    bool m_transferAbandoned = false;
};

} // namespace platform
