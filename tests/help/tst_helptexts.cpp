/*
 * Tests the HelpTexts accessors and the wording of three shipped topics. The first tests build a
 * throwaway bundle under the test home with makeBundle: an empty executable in bin and,
 * optionally, a Resources folder beside it. They check that each accessor reads its file once per
 * run, so its first result, text or empty, survives later edits, creation or removal of the file.
 * Because that result is kept, every test asks for topics no other test uses. The last three tests
 * first drive the program to show a behaviour, then check that the shipped topic, read fresh by
 * shipped(), describes it and not the opposite.
 */
#include "Resources/HelpTexts.h"
#include "access/LoginForm.h"
#include "app/App.h"
#include "app/Module1.h"
#include "editors/w_insert_tab1.h"
#include "help/w_Help.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "support/TestCase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

// Each accessor settles once per run, so every test function here asks for topics no other
// function asks for; the order in which they run does not matter.
class HelpTextsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void firstReadIsKeptExactly();
    void missingFileStaysEmptyForTheRun();
    void emptyFileGivesEmptyText();
    void unopenableFileGivesEmptyText();
    void noResourcesFolderGivesEmptyTexts();
    void missingTopicEmptiesTheHelpWindow();
    void addingTopicCountsTheVisibleSheet();
    void exportTopicAsksBeforeReplacingAFile();
    void lockTopicKeepsWhatWasTyped();

private:
    // A topic as the program ships it.
    static QString shipped(const char *file) {
        // Reads the real resources beside the test binary, not the bundle built by makeBundle.
        // simplified() collapses all whitespace, so the phrase checks do not depend on line
        // wrapping in the file. A missing file gives an empty string, which fails the callers'
        // checks.
        QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/") + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).simplified() : QString();
    }
    // Prepares a database and preferences, clears Module1::PrefsTipsTicked, then submits the login
    // form. Returns the main window that opens, or null if none does, which callers verify.
    Orvalis *logIn() {
        h->createDatabase();
        App::Instance()->WritePrefs();
        Module1::PrefsTipsTicked = 0;
        LoginForm *form = platform::ImplicitInstance<LoginForm>();
        form->TextField2->setText(QStringLiteral("5079"));
        form->PushButton1->click();
        return platform::OpenInstance<Orvalis>();
    }
    // A bundle <home>/Bundle with bin/tessary and, when asked, Resources; the program runs from it.
    QString makeBundle(bool withResources = true) {
        // Resources sits beside bin, matching the ../Resources path that shipped() uses next to
        // the real binary.
        const QString bundle = h->home() + QStringLiteral("/Bundle");
        QDir().mkpath(bundle + QStringLiteral("/bin"));
        QFile executable(bundle + QStringLiteral("/bin/tessary"));
        if (!executable.open(QIODevice::WriteOnly))
            return QString();
        // Without the folder, the returned path still names where it would be, so
        // noResourcesFolderGivesEmptyTexts can create it later.
        if (withResources)
            QDir().mkpath(bundle + QStringLiteral("/Resources"));
        h->setExecutableFile(executable.fileName());
        return bundle + QStringLiteral("/Resources");
    }
    // True only if the file was opened, truncated and every byte written; a short write counts as
    // failure.
    static bool write(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
};

void HelpTextsTest::firstReadIsKeptExactly() {
    const QString resources = makeBundle();
    const QString file = resources + QStringLiteral("/Adding_New_Entries.txt");
    // Line breaks of both kinds, blanks at the ends and text beyond ASCII all come back unchanged.
    const QByteArray content = "  Adding New Entries\r\n\r\nCaf\xc3\xa9 \xe2\x80\x93 first line\n\ttabbed  \n\n";
    QVERIFY(write(file, content));

    // The first call reads the file. It is then rewritten and deleted, and each later call must
    // still return the first text.
    QCOMPARE(HelpTexts::Adding_New_Entries(), QString::fromUtf8(content));

    QVERIFY(write(file, "changed"));
    QCOMPARE(HelpTexts::Adding_New_Entries(), QString::fromUtf8(content));
    QVERIFY(QFile::remove(file));
    QCOMPARE(HelpTexts::Adding_New_Entries(), QString::fromUtf8(content));
}

// The first call finds no file and gets an empty string; that result is kept, so creating the file
// afterwards changes nothing.
void HelpTextsTest::missingFileStaysEmptyForTheRun() {
    const QString resources = makeBundle();
    QCOMPARE(HelpTexts::Backup_Database(), QString());
    QVERIFY(write(resources + QStringLiteral("/Backup_Database.txt"), "Backup Database\n"));
    QCOMPARE(HelpTexts::Backup_Database(), QString());
}

// A present but empty file also gives an empty string, and that too is kept after the file gains
// text.
void HelpTextsTest::emptyFileGivesEmptyText() {
    const QString resources = makeBundle();
    const QString file = resources + QStringLiteral("/Changing_The_Master_Password.txt");
    QVERIFY(write(file, QByteArray()));
    QCOMPARE(HelpTexts::Changing_The_Master_Password(), QString());
    QVERIFY(write(file, "filled later"));
    QCOMPARE(HelpTexts::Changing_The_Master_Password(), QString());
}

void HelpTextsTest::unopenableFileGivesEmptyText() {
    const QString resources = makeBundle();
    // A folder where the topic file should be cannot be read as text.
    QVERIFY(QDir().mkpath(resources + QStringLiteral("/Export_A_CSV_File.txt")));
    // QFile refuses to open a directory, so this follows the read-failure path rather than the
    // missing-file one.
    QCOMPARE(HelpTexts::Export_A_CSV_File(), QString());
}

// Two topics read empty with no Resources folder at all. Creating the folder and files afterwards
// leaves both empty, since each accessor keeps its own first result.
void HelpTextsTest::noResourcesFolderGivesEmptyTexts() {
    const QString resources = makeBundle(false);
    QCOMPARE(HelpTexts::Delete_Whole_Sheet(), QString());
    QCOMPARE(HelpTexts::Deleting_Entries(), QString());

    QVERIFY(QDir().mkpath(resources));
    QVERIFY(write(resources + QStringLiteral("/Delete_Whole_Sheet.txt"), "Delete a Whole Sheet of Data\n"));
    QVERIFY(write(resources + QStringLiteral("/Deleting_Entries.txt"), "Deleting Entries\n"));
    QCOMPARE(HelpTexts::Delete_Whole_Sheet(), QString());
    QCOMPARE(HelpTexts::Deleting_Entries(), QString());
}

void HelpTextsTest::missingTopicEmptiesTheHelpWindow() {
    const QString resources = makeBundle();
    // Written before the window opens, because the window loads General Information as soon as it
    // is created.
    QVERIFY(write(resources + QStringLiteral("/General_Information.txt"), "General\n"));
    QVERIFY(write(resources + QStringLiteral("/Getting_Started.txt"), "Getting Started\n"));
    // Editing_Entries.txt is missing.

    w_Help *w = platform::ImplicitInstance<w_Help>();
    QCOMPARE(w->TextArea1->toPlainText(), QStringLiteral("General\n"));
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    QCOMPARE(w->TextArea1->toPlainText(), QString());
    QTest::mouseClick(w->Label9, Qt::LeftButton);
    QCOMPARE(w->TextArea1->toPlainText(), QStringLiteral("Getting Started\n"));
    QVERIFY(write(resources + QStringLiteral("/Editing_Entries.txt"), "too late\n"));
    // After Getting Started was shown, Editing Entries must clear the area again. The file just
    // written does not count, because the empty result was kept.
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    QCOMPARE(w->TextArea1->toPlainText(), QString());
    // A missing topic must raise no message.
    QCOMPARE(h->takeMessages(), QStringList());
}

// What the topics tell the user is what the program does; each test shows the program doing it first.

void HelpTextsTest::addingTopicCountsTheVisibleSheet() {
    Orvalis *main = logIn();
    QVERIFY(main);
    main->TabPanel1->setCurrentIndex(1);
    main->MainToolbar1->Click(main->MainToolbar1->InsertButton);
    // Showing tab 0 before saving makes the visible sheet differ from the sheet the entry goes
    // into. Listbox2 gains the entry while the count label stays 0.
    main->TabPanel1->setCurrentIndex(0);
    w_insert_tab1 *phone = platform::OpenInstance<w_insert_tab1>();
    phone->TextField1->setText(QStringLiteral("Ann"));
    phone->PushButton1->click();
    QCOMPARE(main->Listbox2->ListCount(), 1);
    QCOMPARE(main->TNOE->Text(), QStringLiteral("0")); // the passwords shown, not the sheet added to

    const QString topic = shipped("Adding_New_Entries.txt");
    QVERIFY(!topic.isEmpty());
    // The shipped topic must not promise a count that rises with each entry, and must say the
    // count follows the visible sheet.
    QVERIFY2(!topic.contains(QLatin1String("the entry count goes up by one")), qPrintable(topic));
    QVERIFY(topic.contains(QLatin1String("The entry count at the bottom right always counts the sheet whose tab is "
                                         "showing")));
}

void HelpTextsTest::exportTopicAsksBeforeReplacingAFile() {
    Orvalis *main = logIn();
    QVERIFY(main);
    QFile existing(h->desktop() + QStringLiteral("/Kept.csv"));
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("kept\n") == 5);
    existing.close();
    h->answer(true);                                   // create a CSV file?
    h->choose(h->desktop() + QStringLiteral("/Kept")); // typed without its extension
    h->pressReturn();                                  // replace it? The default answer
    main->MainToolbar1->Click(main->MainToolbar1->ExportCSVButton);
    // The last request is the replace question. Its default must be No, so the simulated Return
    // keeps the file, as its unchanged contents confirm.
    const platform::MessageRequest question = h->requests.last();
    // The name typed without an extension is reported with .csv added, so the existing file was
    // found.
    QCOMPARE(question.text, QStringLiteral("Kept.csv already exists.\nDo you want to replace it?"));
    QCOMPARE(question.defaultAnswer, platform::Answer::No);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("kept\n"));
    h->takeMessages();

    const QString topic = shipped("Export_A_CSV_File.txt");
    QVERIFY2(!topic.contains(QLatin1String("already exists, it is replaced")), qPrintable(topic));
    // The topic must quote the question and say that No is the default answer.
    QVERIFY(topic.contains(QLatin1String(" already exists. Do you want to replace it?\": Yes replaces the file; No, "
                                         "the default answer, leaves it as it is.")));
}

void HelpTextsTest::lockTopicKeepsWhatWasTyped() {
    Orvalis *main = logIn();
    QVERIFY(main);
    main->TabPanel1->setCurrentIndex(1);
    main->MainToolbar1->Click(main->MainToolbar1->InsertButton);
    // QPointer becomes null if the window is destroyed, so the checks below tell a hidden window
    // from a deleted one.
    QPointer<w_insert_tab1> phone = platform::OpenInstance<w_insert_tab1>();
    phone->TextField1->setText(QStringLiteral("typed before the lock"));
    main->MainToolbar1->Click(main->MainToolbar1->LockScreenButton);
    // Lock Screen hides the open insert window; after logging in again it must be visible with its
    // typed text intact.
    QVERIFY(phone && !phone->isVisible());
    LoginForm *form = platform::OpenInstance<LoginForm>();
    form->TextField2->setText(QStringLiteral("5079"));
    form->PushButton1->click();
    QVERIFY(phone && phone->isVisible());
    QCOMPARE(phone->TextField1->text(), QStringLiteral("typed before the lock"));

    const QString topic = shipped("Quit_And_Lock_Screen.txt");
    // The topic must not say unsaved text is discarded. It must describe the windows returning as
    // they were, and still mention the case in which put-away windows are discarded.
    QVERIFY2(!topic.contains(QLatin1String("anything not yet saved in them is discarded")), qPrintable(topic));
    QVERIFY(topic.contains(QLatin1String("the entry windows you had open come back in front of it as you left them")));
    QVERIFY(topic.contains(QLatin1String("discards the entry windows that Lock Screen put away")));
}

TESSARY_TEST_MAIN(HelpTextsTest)
#include "tst_helptexts.moc"
