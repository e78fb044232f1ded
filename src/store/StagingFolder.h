#pragma once

#include <QString>

// A folder built under a temporary name beside the place it is meant for and moved there whole, so
// that a build that fails or is killed half-way never leaves a half-made folder in that place.
// While a process builds it, it holds a lock on it; a folder nobody holds was abandoned.
class StagingFolder {
public:
    // An empty owner-only folder beside `target`; Path() is empty when it cannot be made.
    explicit StagingFolder(const QString &target);
    // Removes the folder and what a creation put in it, unless it has been moved into place.
    ~StagingFolder();
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    QString Path() const { return m_path; }
    // Why the folder could not be made, when Path() is empty, or moved, when MoveIntoPlace failed.
    QString Error() const { return m_error; }

    // Moves the folder to the target, which must not exist; true once it is there for good.
    bool MoveIntoPlace();

    // Removes the staging folders of `target` that no running process holds: folders of exactly
    // the names this class makes, holding nothing but the database and its journal. Anything
    // else, whatever its name, is left as it is.
    static void RemoveAbandoned(const QString &target);

private:
    QString m_target;
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_placed = false;
};
