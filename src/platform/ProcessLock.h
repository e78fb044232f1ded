#pragma once

#include <QLockFile>
#include <QString>

namespace platform {

// A lock file that one living process at a time holds, from Take() to the lock's end. A holder
// that died (killed, crashed, the machine restarted) holds nothing: the next Take() succeeds.
class ProcessLock {
public:
    explicit ProcessLock(const QString &path);

    enum class State {
        Held,          // this process holds it
        HeldElsewhere, // another living process does
        Unavailable,   // the lock file cannot be made at all (a read-only folder, say)
    };
    // Never waits. A lock held elsewhere is left exactly as it is.
    State Take();

private:
    QString m_path;
    QLockFile m_file;
};

} // namespace platform
