// tessary-bench: the user's actions at a chosen number of entries per sheet, each timed through
// the program's own windows and operations beside its floor. Prints one line per measure:
//   bench <name> entries=<N> median_ms=<x> floor_ms=<y> ratio=<x/y>
#include "Floor.h"
#include "Measures.h"
#include "QuitMeasure.h"
#include "StartMeasure.h"
#include "World.h"
#include "app/App.h"
#include "app/Module1.h"
#include "mainwindow/MainMenuBar.h"
#include "store/EntriesDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Defaults are one size of 10000 entries and 7 timed runs; an empty only list means every measure.
struct Options {
    std::vector<int> entries{10000};
    int runs = 7;
    QStringList only;
};

// Exits with status 2 on any bad argument.
[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: tessary-bench [--entries N[,N...]] [--runs R (at least 5)] [--only name,...]\n"
                         "names: unlock (with verify) memory connect save update delete export import start\n"
                         "       quit (all of quit-login quit-toolbar quit-menu quit-ctrlq quit-after-sound\n"
                         "       quit-selections quit-after-update-check)\n");
    std::exit(2);
}

Options parse(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The value is the next argument, or empty when there is none; an option without a value
        // falls through to usage.
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (arg == u"--entries" && !value.isEmpty()) {
            // The default 10000 is dropped, so only the given sizes are measured; a size that is
            // not a number or is under 3 ends in usage.
            options.entries.clear();
            for (const QString &part : value.split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const int n = part.toInt(&ok);
                if (!ok || n < 3)
                    usage();
                options.entries.push_back(n);
            }
            ++i;
        } else if (arg == u"--runs" && !value.isEmpty()) {
            // A value that is not a number becomes 0 and so fails the at-least-5 rule.
            options.runs = value.toInt();
            if (options.runs < 5)
                usage();
            ++i;
        } else if (arg == u"--only" && !value.isEmpty()) {
            options.only = value.split(u',', Qt::SkipEmptyParts);
            ++i;
        } else {
            usage();
        }
    }
    return options;
}

// Picks one of four line forms: megabytes for memory, slowest for the quit figures, a ratio only
// when there is a floor, and otherwise floor and ratio printed as 0, so no division by a zero
// floor occurs.
void print(const Figure &f) {
    if (f.megabytes) {
        std::printf("bench %s entries=%d median_mb=%.1f floor_ms=0 ratio=0\n", qPrintable(f.name), f.entries, f.median);
    } else if (f.slowest > 0) {
        std::printf("bench %s entries=%d median_ms=%.2f floor_ms=0 ratio=0 slowest_ms=%.2f\n", qPrintable(f.name),
                    f.entries, f.median, f.slowest);
    } else if (f.floor > 0) {
        std::printf("bench %s entries=%d median_ms=%.2f floor_ms=%.2f ratio=%.2f\n", qPrintable(f.name), f.entries,
                    f.median, f.floor, f.median / f.floor);
    } else {
        std::printf("bench %s entries=%d median_ms=%.2f floor_ms=0 ratio=0\n", qPrintable(f.name), f.entries, f.median);
    }
    std::fflush(stdout);
}

void verdict(const QString &what, bool met) {
    std::printf("target %s: %s\n", qPrintable(what), met ? "met" : "MISSED");
}

// The targets this run can judge; most are ratios, so they hold on a busy machine too.
void judge(const std::map<int, std::map<QString, Figure>> &all, const QString &quitProblem) {
    // One missed verdict stands for every quit run, since QuitTimes keeps only the first problem.
    if (!quitProblem.isEmpty())
        verdict(QStringLiteral("every quit ends with exit code 0, the preferences written, nothing handed on"), false);
    for (const auto &[n, figures] : all) {
        const auto has = [&](const char *name) {
            return figures.count(QString::fromLatin1(name)) > 0;
        };
        const auto at = [&](const char *name) -> const Figure & {
            return figures.at(QString::fromLatin1(name));
        };
        const QString tag = QStringLiteral(" at N=%1").arg(n);
        // Ratio targets are judged only at 10000 entries; other sizes get no verdict for them.
        if (n == 10000) {
            for (const char *name : {"save", "update", "delete", "import"}) {
                if (has(name))
                    verdict(QString::fromLatin1(name) + tag + QStringLiteral(" within 3x its floor"),
                            at(name).median <= 3 * at(name).floor);
            }
            if (has("import"))
                verdict(QStringLiteral("import") + tag + QStringLiteral(" under 1 s"), at("import").median < 1000);
            if (has("export"))
                verdict(QStringLiteral("export") + tag + QStringLiteral(" within 2x its floor"),
                        at("export").median <= 2 * at("export").floor);
            // verify is recorded together with unlock, so both are present whenever unlock was
            // wanted.
            if (has("unlock") && has("verify"))
                verdict(QStringLiteral("unlock") + tag + QStringLiteral(" within 3x its floor plus one verification"),
                        at("unlock").median <= 3 * at("unlock").floor + at("verify").median);
        }
        // Every quit path that was measured is judged, at every size.
        for (const auto &[name, figure] : figures) {
            if (name.startsWith(QLatin1String("quit-")))
                verdict(name + tag + QStringLiteral(" under 500 ms"), figure.median < 500);
        }
        if (n == 100000 && has("memory"))
            verdict(QStringLiteral("memory") + tag + QStringLiteral(" under 250 MB"), at("memory").median < 250);
        // The scaling target needs unlock at both 10000 and 100000 in the same invocation: ten
        // times the entries may take at most twelve times as long.
        if (n == 100000 && all.count(10000) && has("unlock") && all.at(10000).count(QStringLiteral("unlock")))
            verdict(QStringLiteral("unlock") + tag + QStringLiteral(" at most 12x its figure at N=10000"),
                    at("unlock").median <= 12 * all.at(10000).at(QStringLiteral("unlock")).median);
    }
}

// The offscreen platform cannot raise windows and says so at every Show: not worth printing.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message) {
    // Drops only this message; all others still go to stderr, and a fatal one still aborts.
    if (message.contains(QLatin1String("does not support raise()")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

int main(int argc, char **argv) {
    const Options options = parse(argc, argv);
    qInstallMessageHandler(quietMessages);
    // Set only when the caller has not chosen a platform, so another one can be forced from
    // outside.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // Each world sets its own; Qt asks for one as the application starts.
    QTemporaryDir runtime;
    // The temporary folder always exists, but it is used only when no runtime folder is set; it is
    // owner-only, like a world's runtime folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    // Qt sees only the program name, so the bench's own options never reach it.
    int qtArgc = 1;
    App app(qtArgc, argv);
    app.SetMenuBar(MainMenuBar::Instance());
    // The real program, named tessary, is looked for next to the bench; the start and quit
    // measures run it.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tessary"));

    const auto wanted = [&](const char *name) {
        return options.only.isEmpty() || options.only.contains(QString::fromLatin1(name));
    };
    std::map<int, std::map<QString, Figure>> all;
    QString quitProblem;
    for (const int n : options.entries) {
        std::map<QString, Figure> &figures = all[n];
        const auto record = [&](const Figure &f) {
            figures[f.name] = f;
            print(f);
        };
        // A fresh world for each size, kept alive until the start and quit measures have used its
        // home.
        World world(n);
        {
            Floor floor(world.DatabaseFile(), EntriesDatabase::DatabaseKey());
            Measures measures(world, floor, n, options.runs);
            // Unlock runs first whenever any in-process measure is wanted, because it leaves the
            // main window open for the others; its figures are recorded only when unlock itself is
            // wanted.
            if (wanted("unlock") || wanted("memory") || wanted("save") || wanted("update") || wanted("delete") ||
                wanted("export") || wanted("import")) {
                const auto [unlock, verify] = measures.Unlock();
                if (wanted("unlock")) {
                    record(unlock);
                    record(verify);
                }
                if (wanted("memory"))
                    record(measures.Memory());
            }
            if (wanted("connect"))
                record(measures.Connect());
            if (wanted("save"))
                record(measures.Save());
            if (wanted("update"))
                record(measures.Update());
            if (wanted("delete"))
                record(measures.Delete());
            if (wanted("export"))
                record(measures.Export());
            if (wanted("import"))
                record(measures.Import());
        }
        // The in-process windows are closed before the real program is started.
        World::CloseAllWindows();
        if (wanted("start")) {
            std::vector<double> times;
            // runs+1 starts with the first as a warm-up; a start that shows no window ends the
            // bench with status 1.
            for (int run = 0; run <= options.runs; ++run) {
                const double ms = StartToLoginWindow(program, world.Home());
                if (ms < 0) {
                    std::fprintf(stderr, "tessary-bench: %s showed no login window\n", qPrintable(program));
                    return 1;
                }
                if (run > 0)
                    times.push_back(ms);
            }
            // floor and slowest stay 0, so print uses its plain form.
            record({QStringLiteral("start"), n, Median(times), 0});
        }
        // An only list naming quit selects every quit path; naming a single path selects just that
        // one.
        const auto wantedQuit = [&](const QString &path) {
            return options.only.isEmpty() || options.only.contains(QStringLiteral("quit")) ||
                   options.only.contains(path);
        };
        // After a quit problem, quit paths are not measured at any later size.
        if (quitProblem.isEmpty() &&
            (wanted("quit") || std::any_of(options.only.begin(), options.only.end(),
                                           [](const QString &name) { return name.startsWith(u"quit-"); }))) {
            for (const Figure &f : QuitTimes(program, world.Home(), n, options.runs, wantedQuit, &quitProblem))
                record(f);
            if (!quitProblem.isEmpty())
                std::fprintf(stderr, "tessary-bench: quit: %s\n", qPrintable(quitProblem));
        }
    }
    // Verdicts come after all sizes, because the scaling target compares two of them.
    judge(all, quitProblem);
    return 0;
}
