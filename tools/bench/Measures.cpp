/*
 * Times the application doing each bench action through its own windows in this process, and the
 * Floor doing the same SQL or file work directly, to compare the two. repeat frames every measure:
 * each run has an untimed prepare, then the timed action followed by Settle so that the work a
 * click queues is counted, then the floor callback, which first checks the outcome with require
 * and returns the floor's own time. Run 0 is a warm-up whose times are dropped, a message box in
 * any run stops the process, and each Figure holds the medians of the other runs. The measures act
 * on the same main window and database, so the rows one adds or removes are what the next finds.
 */
#include "Measures.h"

#include "Entries.h"
#include "Floor.h"
#include "World.h"
#include "access/LoginForm.h"
#include "app/Module1.h"
#include "editors/w_edit_tab0.h"
#include "editors/w_insert_tab0.h"
#include "maintenance/CsvSheet.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "store/Sheets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

// The five fields trimmed and in UTF-8, as the floor binds them; `fields` must have at least five
// items.
Floor::Fields utf8Trimmed(const QStringList &fields) {
    Floor::Fields bytes;
    for (int i = 0; i < 5; ++i)
        bytes[std::size_t(i)] = fields[i].trimmed().toUtf8();
    return bytes;
}

// The main window open now; without one no measure can go on, so the process stops.
Orvalis *mainWindow() {
    Orvalis *main = platform::OpenInstance<Orvalis>();
    if (!main)
        qFatal("tessary-bench: the main window is not open");
    return main;
}

void require(bool condition, const char *what) {
    if (!condition)
        qFatal("tessary-bench: %s", what);
}

// A row away from both ends, different for each run.
int rowFor(int run, int rows) {
    // With 100 rows, run 1 gives 1 + 7919 % 98 = 80 and run 2 gives 1 + 15838 % 98 = 61; results
    // lie in 1 to rows - 2, and are 0 when there are two rows or fewer.
    return rows <= 2 ? 0 : 1 + (run * 7919) % (rows - 2);
}

} // namespace

// Sorts its own copy; for an even count it averages the two middle values, e.g. {4, 1, 3, 2} gives
// (2 + 3) / 2 = 2.5. No values, as when runs is 0 and only the warm-up ran, gives 0.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Handles what is pending and then delivers posted DeferredDelete events as well, so objects
// queued with deleteLater are deleted before the next step.
void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Measures::Measures(World &world, Floor &floor, int entries, int runs)
    : m_world(world), m_floor(floor), m_entries(entries), m_runs(runs) {}

Figure Measures::repeat(const QString &name, const std::function<void(int)> &prepare,
                        const std::function<void()> &action, const std::function<double(int)> &floor) {
    std::vector<double> times, floors;
    // Runs m_runs + 1 times; run 0 goes through every step, checks included, but its times are not
    // kept.
    for (int run = 0; run <= m_runs; ++run) {
        prepare(run);
        QElapsedTimer timer;
        timer.start();
        action();
        Settle();
        // The time is read before the floor callback, so its checks and the floor's work never
        // count toward the application's figure.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double floorMs = floor(run);
        // Checked after every run, the warm-up included.
        expectNoMessages(name);
        if (run == 0)
            continue; // warm-up
        times.push_back(ms);
        floors.push_back(floorMs);
    }
    return {name, m_entries, Median(times), Median(floors)};
}

void Measures::expectNoMessages(const QString &name) {
    const QStringList messages = m_world.TakeMessages();
    if (!messages.isEmpty())
        qFatal("tessary-bench: %s showed %d message box(es)", qPrintable(name), int(messages.size()));
}

// Each run closes the main window, fills the login window's password field and times the login
// button until its work has settled; the floor reads both tables whole. Returns the unlock figure
// and, apart from it, the median time of PasswordVerifier::Matches alone, whose floor is 0.
std::pair<Figure, Figure> Measures::Unlock() {
    LoginForm *login = nullptr;
    const QString typed = EntriesDatabase::DefaultMasterPassword();
    std::vector<double> verifications;
    Figure unlock = repeat(
        QStringLiteral("unlock"),
        [&](int run) {
            if (Orvalis *main = platform::OpenInstance<Orvalis>())
                main->Close();
            Settle();
            login = platform::ImplicitInstance<LoginForm>();
            login->TextField2->setText(typed);
            Settle();
            // The stored verifier as the login window read it, checked once on its own.
            QElapsedTimer timer;
            timer.start();
            require(PasswordVerifier::Matches(Module1::MasterPassword, typed) == PasswordVerifier::Match::Yes,
                    "the password does not verify");
            // Only runs after the first are kept, matching the warm-up that repeat drops.
            if (run > 0)
                verifications.push_back(double(timer.nsecsElapsed()) / 1e6);
        },
        [&] { login->PushButton1->click(); },
        [&](int) { return m_floor.ReadSheets(PasswordSheet.select, TelephoneSheet.select); });
    // These checks follow the last run only: both lists and the count field must show every entry.
    Orvalis *main = mainWindow();
    require(main->Listbox1->ListCount() == m_entries && main->Listbox2->ListCount() == m_entries,
            "unlock did not list every entry");
    require(main->TNOE->text() == QString::number(m_entries), "unlock did not count the entries");
    return {unlock, Figure{QStringLiteral("verify"), m_entries, Median(verifications), 0}};
}

// VmHWM is the process's peak resident memory in kB, so a line "VmHWM: 123456 kB" gives 123456 /
// 1024 = 120.6 MB; it is a peak over the whole process so far, not of this call, and 0 when the
// file cannot be read. Repainting first lets painting add to that peak.
Figure Measures::Memory() {
    mainWindow()->repaint();
    Settle();
    QFile status(QStringLiteral("/proc/self/status"));
    double megabytes = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                megabytes = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    Figure figure{QStringLiteral("memory"), m_entries, megabytes, 0};
    figure.megabytes = true;
    return figure;
}

// Times opening and closing a connection through Module1::Db; there is no floor for it, so its
// floor is 0.
Figure Measures::Connect() {
    return repeat(
        QStringLiteral("connect"), [](int) {},
        [] {
            require(Module1::Db->Connect(), "connect");
            Module1::Db->Close();
        },
        [](int) { return 0.0; });
}

Figure Measures::Save() {
    // Each measure seeds its own generator (3000 here), so its entries are the same on every bench
    // run.
    Entries generated(Entries::Kind::Password, 3000);
    w_insert_tab0 *window = nullptr;
    QStringList fields;
    int before = 0;
    return repeat(
        QStringLiteral("save"),
        [&](int) {
            // As the toolbar's New shows it.
            window = platform::ImplicitInstance<w_insert_tab0>();
            window->Show();
            fields = generated.Next();
            QLineEdit *const edits[] = {window->TextField1, window->TextField2, window->TextField3, window->TextField4};
            for (int i = 0; i < 4; ++i)
                edits[i]->setText(fields[i]);
            // Only four fields are typed; the fifth is read from the window as it stands, so the
            // floor stores the same text.
            fields[4] = window->TextField5->text();
            before = mainWindow()->Listbox1->ListCount();
            Settle();
        },
        [&] { window->PushButton1->click(); },
        [&](int) {
            // A list that did not grow by exactly one stops the process before the floor does
            // anything.
            require(mainWindow()->Listbox1->ListCount() == before + 1, "save did not add a row");
            return m_floor.Insert(PasswordSheet.insert, utf8Trimmed(fields));
        });
}

// Each run selects a row away from both ends, opens it through the toolbar's Edit button, changes
// only the first field, and times the save; the floor writes the same five texts under the same
// key and reads the table back.
Figure Measures::Update() {
    Entries generated(Entries::Kind::Password, 4000);
    w_edit_tab0 *window = nullptr;
    QStringList fields;
    qint64 key = 0;
    return repeat(
        QStringLiteral("update"),
        [&](int run) {
            Orvalis *main = mainWindow();
            main->Listbox1->SetListIndex(rowFor(run, main->Listbox1->ListCount()));
            main->MainToolbar1->Click(main->MainToolbar1->EditButton);
            window = platform::OpenInstance<w_edit_tab0>();
            require(window, "the edit window did not open");
            // EntryKey is the key the edit window works on, so the app and the floor both update
            // that row.
            key = window->EntryKey;
            window->TextField1->setText(generated.Next().first());
            fields = {window->TextField1->text(), window->TextField2->text(), window->TextField3->text(),
                      window->TextField4->text(), window->TextField5->text()};
            Settle();
        },
        [&] { window->PushButton1->click(); },
        [&](int) {
            require(mainWindow()->Listbox1->ListCount() > 0, "update emptied the list");
            return m_floor.Update(PasswordSheet.updateHead, key, utf8Trimmed(fields), PasswordSheet.select);
        });
}

// The app deletes the selected row; on the floor only the Delete is timed, while the Insert before
// it is not.
Figure Measures::Delete() {
    Entries generated(Entries::Kind::Password, 5000);
    int before = 0;
    return repeat(
        QStringLiteral("delete"),
        [&](int run) {
            Orvalis *main = mainWindow();
            before = main->Listbox1->ListCount();
            main->Listbox1->SetListIndex(rowFor(run, before));
            Settle();
        },
        [&] { mainWindow()->DeleteRecord(); },
        [&](int) {
            require(mainWindow()->Listbox1->ListCount() == before - 1, "delete did not remove the row");
            // The floor deletes an entry of its own, so that the list and the table keep agreeing.
            m_floor.Insert(PasswordSheet.insert, utf8Trimmed(generated.Next()));
            // LastRowId is the row id that the Insert just before got on the floor's connection.
            return m_floor.Delete(PasswordSheet.deleteOne, m_floor.LastRowId());
        });
}

// Choose gets the same path before every run, so each export after the first writes over the file
// left by the one before.
Figure Measures::Export() {
    QString path;
    return repeat(
        QStringLiteral("export"),
        [&](int) {
            // As a user exporting again under the proposed name.
            path = m_world.Desktop() + QStringLiteral("/Tessary.csv");
            m_world.Choose(path);
        },
        [&] { mainWindow()->CSVExport_Tab1(); },
        [&](int) {
            QFile file(path);
            require(file.open(QIODevice::ReadOnly), "export wrote no file");
            const QByteArray bytes = file.readAll();
            // At least one line per listed row; the floor then replaces floor.csv with the very
            // bytes the app wrote.
            require(bytes.count('\n') >= mainWindow()->Listbox1->ListCount(), "export wrote too few lines");
            return Floor::ReplaceFile(m_world.Desktop() + QStringLiteral("/floor.csv"), bytes);
        });
}

// The CSV file and its rows are made once, before the runs: m_entries lines from seed 6000 written
// with CsvSheet::Line, and the same fields in UTF-8, untrimmed, for the floor.
Figure Measures::Import() {
    const QString path = m_world.Desktop() + QStringLiteral("/Import.csv");
    QList<Floor::Fields> rows;
    {
        Entries generated(Entries::Kind::Password, 6000);
        QString text;
        for (int i = 0; i < m_entries; ++i) {
            const QStringList fields = generated.Next();
            text += CsvSheet::Line(fields);
            Floor::Fields bytes;
            for (int f = 0; f < 5; ++f)
                bytes[std::size_t(f)] = fields[f].toUtf8();
            rows << bytes;
        }
        QFile file(path);
        require(file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0, "cannot write the CSV file");
    }
    return repeat(
        QStringLiteral("import"), [&](int) { m_world.Choose(path); }, [&] { mainWindow()->CSVImport_Tab1(); },
        [&](int) {
            // After each import the list must hold exactly m_entries rows, whatever it held
            // before, just as the floor deletes every row before inserting its own.
            require(mainWindow()->Listbox1->ListCount() == m_entries, "import did not list every line");
            return m_floor.Import(path, PasswordSheet.deleteAll, PasswordSheet.importInsert, rows,
                                  PasswordSheet.select);
        });
}
