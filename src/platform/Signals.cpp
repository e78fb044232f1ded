#include "Signals.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// A signal handler can reach nothing but what the process holds for it alone: the pipe it writes to,
// whose other end the event loop watches, and what the loop runs then.
int pipeEnds[2] = {-1, -1};

std::function<void()> &quitAsked() {
    static std::function<void()> quit;
    return quit;
}

extern "C" void noteEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up for the loop.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

// Runs the quit once the event loop waits with no command running; until then each loop that waits
// closes the dialog or menu in front, so that the command waiting on it ends.
class EndSignalWatcher : public QObject {
public:
    explicit EndSignalWatcher(QObject *parent) : QObject(parent) {
        auto *notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            char bytes[64];
            while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
            }
            m_asked = true;
        });
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { betweenCommands(); });
    }

private:
    void betweenCommands() {
        if (!m_asked)
            return;
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            dialog->close();
            return;
        }
        // A loop inside a command that waits for something else (a transfer): the command ends first.
        if (QThread::currentThread()->loopLevel() > 1)
            return;
        m_asked = false;
        quitAsked()();
    }

    bool m_asked = false;
};

} // namespace

void CatchEndSignals(std::function<void()> quit) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    quitAsked() = std::move(quit);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction action = {};
        if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
            continue;
        action = {};
        action.sa_handler = noteEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

void WatchEndSignals(QObject *application) {
    if (pipeEnds[0] >= 0)
        new EndSignalWatcher(application);
}

} // namespace platform
