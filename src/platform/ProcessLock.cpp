#include "ProcessLock.h"

#include "PrivateModes.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

ProcessLock::ProcessLock(const QString &path) : m_path(path), m_file(path) {
    // A lock counts as left behind only when its process is gone, never for its age: a copy may
    // rightly run for days, and a younger one must not take its lock away.
    m_file.setStaleLockTime(0);
}

ProcessLock::State ProcessLock::Take() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (m_file.tryLock(0)) {
        RestrictToOwner(m_path, 0600);
        return State::Held;
    }
    return m_file.error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unavailable;
}

} // namespace platform
