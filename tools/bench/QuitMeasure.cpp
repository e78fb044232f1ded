/*
 * Times each way of quitting the real program, which runs as its own process in a private X
 * session, from the user's last quit input to the end of that process. A table of paths pairs
 * untimed steps before the quit (logging in, opening a menu, using the password generator, the
 * update check) with the quit action. The quit action starts the run's clock just before it sends
 * its final input. runOnce writes a preferences file, starts the program, waits for the login
 * window and then deletes the file. It runs the path, then checks the exit status, the rewritten
 * preferences and the clipboard manager. QuitTimes repeats each wanted path runs+1 times, drops
 * the first run as a warm-up, and reports the median and the slowest time.
 */
#include "QuitMeasure.h"

#include "World.h"
#include "XSession.h"
#include "store/EntriesDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Spots from a window's top left corner, menu bar included.
const QPoint ToolbarQuit(25, 45);
// Offsets inside the Password Generator window, used by ClickAt in the selections path.
const QPoint GeneratedPassword(26 + 60, 193 + 11);
const QPoint SaveToClipboard(26 + 75, 237 + 10);
const QPoint CloseGenerator(318 + 40, 237 + 10);
// Subtracting this from the login window's full height gives the height of its menu bar, which is
// then added to LoginQuit.
const int LoginContentHeight = 476;
const QPoint LoginQuit(730 + 32, 414 + 15); // in the login window's contents

// State shared by the steps of one run: the session, the windows found so far (0 until found), and
// the clock.
struct Run {
    XSession &x;
    XSession::WindowId login = 0;
    XSession::WindowId main = 0;
    // Started by the quit action right before its final input and read by runOnce once the process
    // has finished.
    QElapsedTimer quitting;
};

// The steps that lead up to the quit (untimed), then the quit itself, which starts the clock.
struct Path {
    const char *name;
    std::function<bool(Run &)> before;
    std::function<void(Run &)> quit;
};

// Succeeds only when a window titled exactly Tessary appears after the password and Return; its id
// stays in run.main for the later steps.
bool logIn(Run &run) {
    run.x.Focus(run.login);
    run.x.Type(EntriesDatabase::DefaultMasterPassword());
    run.x.Key(QStringLiteral("Return"));
    run.main = run.x.WaitForWindow(QStringLiteral("Tessary"));
    return run.main != 0;
}

// Focusing comes before the clock starts, so only the Ctrl+Q and what follows it are timed.
void quitWithKeys(Run &run) {
    run.x.Focus(run.main);
    run.quitting.start();
    run.x.Key(QStringLiteral("q"), {QStringLiteral("ctrl")});
}

// Waits for a message box and answers it with its default button.
bool answer(Run &run) {
    // Titles are matched exactly, so this waits for a window whose title is a single space.
    const XSession::WindowId box = run.x.WaitForWindow(QStringLiteral(" "));
    if (!box)
        return false;
    run.x.Focus(box);
    run.x.Key(QStringLiteral("Return"));
    // Succeeds only if the box is gone within 10 s after Return.
    return run.x.x().WaitUntil([&run, box] { return !run.x.IsShown(box); }, 10000);
}

// Opens the File menu of the main window and waits until it shows.
bool openFileMenu(Run &run) {
    run.x.Focus(run.main);
    run.x.Key(QStringLiteral("f"), {QStringLiteral("alt")});
    // A null TopPopup means no popup menu is open yet; the wait gives up after 10 s.
    return run.x.x().WaitUntil([&run] { return !run.x.x().TopPopup().isNull(); }, 10000);
}

// Built on the first call only; this order is the order in which QuitTimes measures and prints the
// paths.
const std::vector<Path> &paths() {
    static const std::vector<Path> all = {
        {"quit-login", [](Run &) { return true; },
         [](Run &run) {
             // LoginQuit is given in content coordinates, so the menu bar's height is added to
             // land on the same spot whatever that bar measures.
             const int menuBar = run.x.Size(run.login).height() - LoginContentHeight;
             run.x.MoveTo(run.login, LoginQuit + QPoint(0, menuBar));
             run.quitting.start();
             run.x.Click();
         }},
        {"quit-toolbar", logIn,
         [](Run &run) {
             run.x.MoveTo(run.main, ToolbarQuit);
             run.quitting.start();
             run.x.Click();
         }},
        {"quit-menu",
         [](Run &run) {
             return logIn(run) && openFileMenu(run); // File opens with Quit active
         },
         [](Run &run) {
             run.quitting.start();
             run.x.Key(QStringLiteral("Return"));
         }},
        {"quit-ctrlq", logIn, quitWithKeys},
        {"quit-after-sound",
         [](Run &run) {
             const bool in = logIn(run);
             QThread::msleep(2000); // the lock sound has long ended
             return in;
         },
         quitWithKeys},
        {"quit-selections",
         [](Run &run) {
             if (!logIn(run))
                 return false;
             run.x.Focus(run.main);
             run.x.Key(QStringLiteral("p"), {QStringLiteral("ctrl")});
             const XSession::WindowId generator = run.x.WaitForWindow(QStringLiteral("Password Generator"));
             if (!generator)
                 return false;
             run.x.Focus(generator);
             run.x.Key(QStringLiteral("Return")); // Generate
             run.x.ClickAt(generator, SaveToClipboard);
             run.x.ClickAt(generator, GeneratedPassword, 2); // selects the password
             run.x.ClickAt(generator, CloseGenerator);
             // Ready only once the generator has closed and both CLIPBOARD and PRIMARY have an
             // owner, so the quit then has selections to deal with; the wait is up to 30 s.
             return run.x.x().WaitUntil(
                 [&run, generator] {
                     return !run.x.IsShown(generator) && run.x.OwnerOf("CLIPBOARD") != 0 &&
                            run.x.OwnerOf("PRIMARY") != 0;
                 },
                 30000);
         },
         quitWithKeys},
        {"quit-after-update-check",
         [](Run &run) {
             // Commands › Check For Update: from File two menus to the right, then its last item.
             if (!logIn(run) || !openFileMenu(run))
                 return false;
             // From File, two Right keys reach the menu named above, Up moves to its last item and
             // Return chooses it; answer then closes the message box that follows.
             for (const char *key : {"Right", "Right", "Up", "Return"})
                 run.x.Key(QString::fromLatin1(key));
             return answer(run);
         },
         quitWithKeys},
    };
    return all;
}

// Non-empty lines only; a file that cannot be opened gives an empty list, which fails the
// four-line check in runOnce.
QStringList preferenceLines(const QString &file) {
    QFile prefs(file);
    if (!prefs.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(prefs.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// One run of a path: its time in milliseconds, or a negative number when it did not end. What went
// wrong, also in a run that ended, goes to `problem`.
double runOnce(XSession &x, const Path &path, const QString &program, const QString &home, QString *problem) {
    // Tips off, so that no tips window stands in the way.
    const QString prefsFile = home + QStringLiteral("/.local/share/Tessary Prefs/prefs.txt");
    // mkpath creates every missing folder on the way, so the write also works in a fresh home.
    QDir().mkpath(QFileInfo(prefsFile).path());
    QFile prefs(prefsFile);
    if (!prefs.open(QIODevice::WriteOnly) || prefs.write("0\n1101\n634\n13\n") < 0) {
        *problem = QStringLiteral("cannot write ") + prefsFile;
        return -1;
    }
    prefs.close();

    // The program gets this home's HOME and XDG folders, the private server through DISPLAY, and
    // the xcb platform; its output and errors are discarded.
    QProcessEnvironment env = World::ProgramEnvironment(home);
    env.insert(QStringLiteral("DISPLAY"), x.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    const auto report = [&](const QString &what) {
        *problem = QString::fromLatin1(path.name) + QStringLiteral(": ") + what;
    };
    // Kills a program that is still running and waits for it, so no old process stays on the
    // display; the -1 makes QuitTimes stop measuring.
    const auto fail = [&](const QString &what) {
        report(what);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        return -1.0;
    };
    if (!process.waitForStarted())
        return fail(QStringLiteral("the program did not start"));

    Run run{x, 0, 0, {}};
    x.ManagerAskedToKeep(); // forget what earlier programs asked
    run.login = x.WaitForWindow(QStringLiteral("Tessary Login Screen"));
    if (!run.login)
        return fail(QStringLiteral("no login window"));
    QFile::remove(prefsFile); // read at the start; the quit must write it again
    if (!path.before(run))
        return fail(QStringLiteral("the steps before the quit did not work"));

    path.quit(run);
    // The time is read right after the wait, so it spans from the quit input to the process end;
    // the wait lasts at most 15 s.
    const bool ended = process.waitForFinished(15000);
    const double ms = double(run.quitting.nsecsElapsed()) / 1e6;
    if (!ended)
        return fail(QStringLiteral("still running 15 s after the quit"));
    // Only the first failing check is reported, in this order; the time is still returned, so such
    // a run still counts in the figure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        report(QStringLiteral("ended with exit code %1").arg(process.exitCode()));
    else if (preferenceLines(prefsFile).size() != 4)
        report(QStringLiteral("the preferences were not written"));
    else if (x.ManagerAskedToKeep())
        report(QStringLiteral("handed a selection to the clipboard manager"));
    return ms;
}

} // namespace

std::vector<Figure> QuitTimes(const QString &program, const QString &home, int entries, int runs,
                              const std::function<bool(const QString &)> &wanted, QString *problem) {
    XSession x;
    if (!x.Problem().isEmpty()) {
        *problem = x.Problem();
        return {};
    }
    std::vector<Figure> figures;
    for (const Path &path : paths()) {
        if (!wanted(QString::fromLatin1(path.name)))
            continue;
        std::vector<double> times;
        // runs+1 iterations: with runs at 7 there are 8 runs, the first is dropped, and 7 times go
        // into the median.
        for (int run = 0; run <= runs; ++run) {
            QString trouble;
            const double ms = runOnce(x, path, program, home, &trouble);
            // Only the first problem across all runs and paths is kept.
            if (!trouble.isEmpty() && problem->isEmpty())
                *problem = trouble;
            // A run that did not end stops all later paths too; the figures measured so far are
            // returned.
            if (ms < 0)
                return figures;
            if (run > 0) // the first is a warm-up
                times.push_back(ms);
        }
        // floor stays 0 and slowest ends up above 0, so print uses its slowest_ms form.
        Figure figure{QString::fromLatin1(path.name), entries, Median(times), 0};
        figure.slowest = *std::max_element(times.begin(), times.end());
        figures.push_back(figure);
    }
    return figures;
}
