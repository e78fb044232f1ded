#pragma once

#include <QString>

namespace platform {

// A lock that one living process at a time holds, from Take() to the lock's end: a write lock the
// system keeps on the open lock file and lets go of when the process ends, however it ends. What
// the file holds, or whether one was left behind, never matters; nothing is written into it.
class ProcessLock {
public:
    explicit ProcessLock(const QString &path);
    ~ProcessLock();
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

    enum class State {
        Held,          // this process holds it
        HeldElsewhere, // another living process does, on this machine or one sharing the folder
        Unavailable,   // the lock cannot be taken at all; Problem() says why
    };
    // Never waits. A lock held elsewhere is left exactly as it is.
    State Take();

    // Why the lock could not be taken: the system's reason, or what stands in the way.
    QString Problem() const { return m_problem; }

private:
    State unavailable(const QString &problem);
    int replaceLink();

    QString m_path;
    int m_fd = -1;
    QString m_problem;
};

} // namespace platform
