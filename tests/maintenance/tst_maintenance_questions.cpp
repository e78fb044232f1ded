/*
 * Drives each data-maintenance command through the toolbar or the Commands menu and checks the
 * Yes/No question it asks. The run helper turns a command string from a data table into a toolbar
 * click or a menu trigger. Most tests first build a main window with one password entry and one
 * telephone entry, using mainWithOneEntryEach. With h->answer(false) set, the test expects the
 * database bytes, both list counts and the desktop to stay unchanged. returnGivesTheDefaultAnswer
 * checks which answer Return gives. realQuestionBox clears the message-box seam, so Qt's real
 * QMessageBox comes up and a timer answers it by key or by click.
 */
#include "MaintenanceFixture.h"
#include "mainwindow/MainToolbar.h"
#include "platform/MenuBar.h"
#include "support/TestCase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

// The questions the toolbar and the Commands menu ask before a data-maintenance operation, and
// that No leaves everything as it was without opening a dialog.
class MaintenanceQuestionsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void noChangesNothing_data();
    void noChangesNothing();
    void deleteQuestionWithAnEmptyFirstColumn();
    void returnGivesTheDefaultAnswer_data();
    void returnGivesTheDefaultAnswer();
    void realQuestionBox_data();
    void realQuestionBox();

private:
    // One password and one telephone entry, the visible sheet's selected.
    Orvalis *mainWithOneEntryEach(int tab) {
        // The database exists before either entry is added, and both entries exist before the
        // window is built, so each sheet's list starts with one row.
        h->createDatabase();
        fixture::addPassword(*h, {"Password entry", "site", "user", "pw", "date"});
        fixture::addTelephone(*h, {"Telephone entry", "street", "mail", "home", "mobile"});
        Orvalis *w = fixture::mainWindow(tab);
        // Row 0 is selected on the shown sheet so the toolbar's Delete has a record to ask about.
        // Its question quotes that row's first column, for example "Password entry" on tab 0.
        fixture::sheetList(w, tab)->SetListIndex(0);
        return w;
    }

    // Toolbar clicks return nothing to check, so only the menu triggers are wrapped in QVERIFY. An
    // unknown string fails with that string as the message, which catches a misspelt command in a
    // data row.
    static void run(Orvalis *w, const QString &command) {
        MainToolbar *toolbar = w->MainToolbar1;
        if (command == u"toolbarExport")
            toolbar->Click(toolbar->ExportCSVButton);
        else if (command == u"toolbarImport")
            toolbar->Click(toolbar->ImportCSVButton);
        else if (command == u"toolbarDelete")
            toolbar->Click(toolbar->DeleteButton);
        else if (command == u"toolbarRestore")
            toolbar->Click(toolbar->RestoreDatabaseButton);
        else if (command == u"menuExport")
            QVERIFY(w->CommandsExportCSV()->Trigger());
        else if (command == u"menuImport")
            QVERIFY(w->CommandsImportCSV()->Trigger());
        else if (command == u"menuDeleteSheet")
            QVERIFY(w->CommandsDeleteSheet()->Trigger());
        else if (command == u"menuRestore")
            QVERIFY(w->CommandsRestoreDatabase()->Trigger());
        else
            QFAIL(qPrintable(command));
    }
};

void MaintenanceQuestionsTest::noChangesNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("question");

    // %1 holds the text that differs by sheet. Export has a blank line before "Is that" and import
    // has none, so each row's text must match exactly.
    const QString exportText = QStringLiteral("This will create a CSV file\n%1\n\nIs that what you want to do?");
    const QString importText = QStringLiteral("This will import a CSV file\n%1\nIs that what you want to do?\n\n"
                                              "If you are unsure select 'NO' and create a backup first");
    const QString wholeSheet = QStringLiteral("%1\nThis will delete ALL the data!\n\nAre You Sure?");
    // Each export and import row is made once per path, which makes 8 rows, so the toolbar and the
    // menu must ask identical text.
    for (const char *path : {"toolbar", "menu"}) {
        QTest::addRow("%s export, My Passwords", path)
            << QString::fromLatin1(path) + "Export" << 0 << exportText.arg("LIST OF ALL PASSWORDS");
        QTest::addRow("%s export, My Telephone Numbers", path)
            << QString::fromLatin1(path) + "Export" << 1 << exportText.arg("LIST OF TELEPHONE NUMBERS");
        QTest::addRow("%s import, My Passwords", path)
            << QString::fromLatin1(path) + "Import" << 0 << importText.arg("into 'My Passwords' section");
        QTest::addRow("%s import, My Telephone Numbers", path)
            << QString::fromLatin1(path) + "Import" << 1 << importText.arg("into 'My Telephone Numbers' section");
    }
    // Here the record delete is reached only from the toolbar and the whole-sheet delete only from
    // the menu.
    QTest::newRow("toolbar delete, My Passwords")
        << "toolbarDelete" << 0 << "Delete this Record\n\nPassword entry\nAre You Sure?";
    QTest::newRow("toolbar delete, My Telephone Numbers")
        << "toolbarDelete" << 1 << "Delete this Record\n\nTelephone entry\nAre You Sure?";
    QTest::newRow("menu whole sheet, My Passwords")
        << "menuDeleteSheet" << 0 << wholeSheet.arg("Delete ALL My Passwords?");
    QTest::newRow("menu whole sheet, My Telephone Numbers")
        << "menuDeleteSheet" << 1 << wholeSheet.arg("Delete ALL Telephone Numbers?");
}

void MaintenanceQuestionsTest::noChangesNothing() {
    QFETCH(QString, command);
    QFETCH(int, tab);
    QFETCH(QString, question);
    Orvalis *w = mainWithOneEntryEach(tab);
    // Read before the command runs, so the comparison at the end proves that No left the file byte
    // for byte as it was.
    const QByteArray database = fixture::readFile(h->databaseFile());

    h->answer(false);
    run(w, command);

    // Exactly one message, the question itself: nothing may follow a No.
    QCOMPARE(h->takeMessages(), QStringList{question});
    // A No must not lead on to a file dialog.
    QCOMPARE(h->fileRequests.size(), 0);
    QCOMPARE(fixture::readFile(h->databaseFile()), database);
    // Both sheets are checked whichever tab ran, so a No on one sheet is shown to leave the other
    // untouched too.
    QCOMPARE(w->Listbox1->ListCount(), 1);
    QCOMPARE(w->Listbox2->ListCount(), 1);
    // An export that went ahead would leave a file on the desktop, so the desktop must hold no
    // files.
    QCOMPARE(QDir(h->desktop()).entryList(QDir::Files), QStringList());
}

void MaintenanceQuestionsTest::deleteQuestionWithAnEmptyFirstColumn() {
    h->createDatabase();
    fixture::addPassword(*h, {"", "site", "user", "pw", "date"});
    Orvalis *w = fixture::mainWindow();
    w->Listbox1->SetListIndex(0);

    h->answer(false);
    w->MainToolbar1->Click(w->MainToolbar1->DeleteButton);

    // An empty first column still gives the record question, with an empty line in its place,
    // which is why three newlines come in a row.
    QCOMPARE(h->takeMessages(), QStringList{"Delete this Record\n\n\nAre You Sure?"});
    QCOMPARE(w->Listbox1->ListCount(), 1);
}

void MaintenanceQuestionsTest::returnGivesTheDefaultAnswer_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("defaultYes");

    // A question whose Yes deletes, replaces or restores entries defaults to No.
    for (int tab : {0, 1}) {
        const char *sheet = tab == 0 ? "My Passwords" : "My Telephone Numbers";
        // Delete, whole-sheet delete and import default to No and export to Yes, giving 12 rows
        // over the two tabs, plus one restore row per path below.
        for (const char *command : {"toolbarDelete", "menuDeleteSheet", "toolbarImport", "menuImport"})
            QTest::addRow("%s, %s", command, sheet) << QString::fromLatin1(command) << tab << false;
        for (const char *command : {"toolbarExport", "menuExport"})
            QTest::addRow("%s, %s", command, sheet) << QString::fromLatin1(command) << tab << true;
    }
    QTest::newRow("toolbarRestore") << "toolbarRestore" << 0 << false;
    QTest::newRow("menuRestore") << "menuRestore" << 1 << false;
}

void MaintenanceQuestionsTest::returnGivesTheDefaultAnswer() {
    QFETCH(QString, command);
    QFETCH(int, tab);
    QFETCH(bool, defaultYes);
    Orvalis *w = mainWithOneEntryEach(tab);
    // Both toolbarRestore and menuRestore end in "Restore", so this picks out the two restore
    // rows.
    const bool restore = command.endsWith(u"Restore");
    const QString backup = h->desktop() + QStringLiteral("/TSYBackup-old.qdb");
    if (restore) {
        QVERIFY(QFile::copy(h->databaseFile(), backup));
        h->exec(QStringLiteral("DELETE FROM telephone")); // the backup differs from the file it would replace
        // Restore asks for its file before its question. That is why fileRequests is expected to
        // be 1 for these rows even though Return answers No.
        h->choose(backup);
    }
    // Read after the restore setup, so the emptied telephone table is part of the bytes that must
    // survive.
    const QByteArray database = fixture::readFile(h->databaseFile());

    h->pressReturn();
    if (defaultYes)
        h->choose(std::nullopt); // the export's file dialog, cancelled
    run(w, command);

    // Exactly one question, and it must be a Yes/No one whose default matches the row.
    QCOMPARE(h->takeMessages().size(), 1);
    QCOMPARE(h->requests.last().kind, platform::MessageKind::YesNo);
    QCOMPARE(h->requests.last().defaultAnswer, defaultYes ? platform::Answer::Yes : platform::Answer::No);
    // Export answered Yes asks once for a file, and restore asks before its question; the other
    // commands ask for none.
    QCOMPARE(h->fileRequests.size(), restore || defaultYes ? 1 : 0);
    QCOMPARE(fixture::readFile(h->databaseFile()), database);
    // A restore that went ahead would quit, so an empty list of quit codes shows Return kept the
    // database.
    QCOMPARE(h->quitCodes, QList<int>());
    QCOMPARE(fixture::sheetList(w, tab)->ListCount(), 1);
}

void MaintenanceQuestionsTest::realQuestionBox_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer"); // a key, or "click Yes"
    QTest::addColumn<bool>("yes");

    // Return takes the box's default: No for the whole-sheet delete and Yes for export. Escape
    // gives No for both.
    QTest::newRow("whole sheet, Return") << "menuDeleteSheet"
                                         << "Return" << false;
    QTest::newRow("whole sheet, Escape") << "menuDeleteSheet"
                                         << "Escape" << false;
    QTest::newRow("whole sheet, click Yes") << "menuDeleteSheet"
                                            << "click Yes" << true;
    QTest::newRow("export, Return") << "menuExport"
                                    << "Return" << true;
    QTest::newRow("export, Escape") << "menuExport"
                                    << "Escape" << false;
}

// The platform's own question box, answered from the keyboard as a user would.
void MaintenanceQuestionsTest::realQuestionBox() {
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(bool, yes);
    Orvalis *w = mainWithOneEntryEach(0);
    // With this seam cleared, the real QMessageBox appears instead of a scripted answer, so its
    // own default and escape buttons are the ones under test.
    platform::seams().messageBox = nullptr;
    const bool destructive = command != u"menuExport";

    QString text;
    QAbstractButton *defaultButton = nullptr;
    QAbstractButton *escapeButton = nullptr;
    QAbstractButton *noButton = nullptr;
    // The box is modal, so run() does not return until the box is answered. The 10 ms timer keeps
    // firing inside the box's event loop, looking for it.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks that come before the box is shown return, and the timer tries again.
        if (!box || !box->isVisible())
            return;
        // The timer stops before answering, so it never touches a second box. A timer still active
        // after run() therefore means no box was found.
        watch.stop();
        // These are read before answering, while the box and its buttons still exist.
        text = box->text();
        defaultButton = box->defaultButton();
        escapeButton = box->escapeButton();
        noButton = box->button(QMessageBox::No);
        if (answer == u"click Yes") {
            box->button(QMessageBox::Yes)->click();
            return;
        }
        // The key goes to whichever widget holds focus in the box, as a typed key would, or to the
        // box itself if none does.
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, answer == u"Return" ? Qt::Key_Return : Qt::Key_Escape);
    });
    watch.start();
    // Only an export answered Yes reaches a file dialog, and it is answered with no file.
    if (yes && !destructive)
        h->choose(std::nullopt);
    run(w, command);

    QVERIFY2(!watch.isActive(), "no question box came up");
    QVERIFY(noButton);
    // Only the destructive question must default to No. Export defaults to Yes, so its default
    // button must not be the No button.
    QCOMPARE(defaultButton == noButton, destructive);
    // Escape must mean No for both questions.
    QCOMPARE(escapeButton, noButton);
    QVERIFY(text.startsWith(destructive ? QStringLiteral("Delete ALL My Passwords?")
                                        : QStringLiteral("This will create a CSV file")));
    // A Yes to the whole-sheet delete empties the passwords sheet, and a No keeps its one entry.
    if (destructive)
        QCOMPARE(fixture::entries(*h, 0).size(), yes ? 0 : 1);
    else
        QCOMPARE(h->fileRequests.size(), yes ? 1 : 0);
}

TESSARY_TEST_MAIN(MaintenanceQuestionsTest)
#include "tst_maintenance_questions.moc"
