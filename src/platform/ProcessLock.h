#pragma once

#include <QString>

namespace platform {

// A lock that one living process at a time holds, from Take() to the lock's end: a write lock the
// system keeps on the open lock file and lets go of when the process ends, however it ends. What
// the file holds, or whether one was left behind, never matters; nothing is written into it.
class ProcessLock {
public:
    enum class Folder {
        Make, // made, with its parents, when it is missing
        // Must be there; held itself as well, so that the lock file taken away frees nothing. The
        // folder is resolved once: every path that leads to it meets the same lock. On NFS the
        // folder's lock stays on this machine; the file's reaches the server.
        Hold,
    };
    ProcessLock(const QString &folder, const QString &fileName, Folder folderRule);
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

    // The lock file.
    QString Path() const;
    // Why the lock could not be taken: the system's reason, or what stands in the way.
    QString Problem() const { return m_problem; }

private:
    State unavailable(const QString &problem);
    State takeFile(bool ownFolder);
    int replace();

    QString m_folderPath;
    QString m_fileName;
    Folder m_folderRule;
    int m_folder = -1;
    int m_fd = -1;
    bool m_held = false;
    QString m_problem;
};

} // namespace platform
