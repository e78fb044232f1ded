#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class Floor;
class World;

// One printed figure: the median of the runs after a warm-up, beside the median of its floor.
struct Figure {
    QString name;
    int entries = 0;
    double median = 0;
    double floor = 0;
    bool megabytes = false;
    double slowest = 0; // of the runs, where it matters
};

// Times the user's actions through the program's windows and operations, offscreen, each beside
// its floor.
class Measures {
public:
    Measures(World &world, Floor &floor, int entries, int runs);

    // The unlock, and beside it the master-password verification it includes, timed alone in the
    // same runs. Leaves the main window open.
    std::pair<Figure, Figure> Unlock();
    Figure Memory();
    Figure Connect();
    Figure Save();
    Figure Update();
    Figure Delete();
    Figure Export();
    Figure Import();

private:
    // Runs `prepare` (untimed), the timed action, then `floor` (which times itself), warm-up first.
    Figure repeat(const QString &name, const std::function<void(int run)> &prepare, const std::function<void()> &action,
                  const std::function<double(int run)> &floor);
    void expectNoMessages(const QString &name);

    World &m_world;
    Floor &m_floor;
    int m_entries;
    int m_runs;
};

double Median(std::vector<double> values);
// Lets queued work run: posted events, then deferred deletions of closed windows.
void Settle();
