// Whatever the umask, every path that writes the database, a backup or an export leaves the data
// folder readable by its owner only (0700) and each of those files 0600.
#include "FaultFixture.h"
#include "access/w_MasterPassword.h"
#include "app/App.h"
#include "app/Module1.h"
#include "editors/EntryEditor.h"
#include "editors/w_edit_tab0.h"
#include "editors/w_insert_tab0.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Listbox.h"
#include "store/EntriesDatabase.h"
#include "support/TestCase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <sys/stat.h>

class FileModesTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyWriteLeavesOwnerOnlyFiles_data();
    void everyWriteLeavesOwnerOnlyFiles();

private:
    mode_t m_umask = 0;
};

void FileModesTest::initTestCase() {
    // Nothing is left to a strict umask: whatever is created must be made private on purpose.
    m_umask = ::umask(0);
}

void FileModesTest::cleanupTestCase() {
    ::umask(m_umask);
}

void FileModesTest::everyWriteLeavesOwnerOnlyFiles_data() {
    QTest::addColumn<QString>("path");
    for (const char *path :
         {"first run", "save", "update", "delete", "import", "master password", "backup", "restore", "export"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void FileModesTest::everyWriteLeavesOwnerOnlyFiles() {
    QFETCH(QString, path);
    App::Instance()->Event_Open(); // the first run
    QVERIFY(QFile::exists(h->databaseFile()));
    Module1::Db = EntriesDatabase::NewDatabaseObject();
    faults::addSampleEntries(*h);
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    main->TabPanel1->setCurrentIndex(0);
    platform::Listbox *list = main->Listbox1;
    QStringList written; // backups and exports

    if (path == u"save" || path == u"update") {
        EntryEditor *editor = nullptr;
        if (path == u"save") {
            main->MainToolbar1->Click(main->MainToolbar1->InsertButton);
            editor = platform::OpenInstance<w_insert_tab0>();
        } else {
            list->SetListIndex(0);
            main->MainToolbar1->Click(main->MainToolbar1->EditButton);
            editor = platform::OpenInstance<w_edit_tab0>();
        }
        QVERIFY(editor);
        editor->TextField1->setText(QStringLiteral("Written"));
        editor->PushButton1->click();
        QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary WHERE info1 = 'Written'")),
                 QList<QStringList>{{"1"}});
    } else if (path == u"delete") {
        list->SetListIndex(0);
        h->answer(true);
        main->MainToolbar1->Click(main->MainToolbar1->DeleteButton);
        QCOMPARE(h->takeMessages().size(), 1);
        QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary")), QList<QStringList>{{"2"}});
    } else if (path == u"import") {
        const QString csv = QDir(h->desktop()).filePath(QStringLiteral("in.csv"));
        QVERIFY(faults::writeFile(csv, "A,a.example,me,pw,today\nB,b.example,me,pw,today\n"));
        h->choose(csv);
        main->CSVImport_Tab1();
        QCOMPARE(h->query(QStringLiteral("SELECT count(*) FROM tessary")), QList<QStringList>{{"2"}});
    } else if (path == u"master password") {
        Module1::MasterPassword = h->query(QStringLiteral("SELECT mainpwd FROM pass"))[0][0];
        auto *window = platform::ImplicitInstance<w_MasterPassword>();
        window->TextField1->setText(EntriesDatabase::DefaultMasterPassword());
        window->PushButton1->click();
        window->TextField2->setText(QStringLiteral("another"));
        window->PushButton2->click();
        window->TextField3->setText(QStringLiteral("another"));
        window->PushButton4->click();
        QCOMPARE(h->takeMessages(), QStringList{"OK...Master Password changed.\nOn next login use your new password"});
    } else if (path == u"backup" || path == u"restore") {
        main->BackupDatabase();
        QCOMPARE(h->takeMessages().size(), 1);
        const QStringList backups = QDir(h->desktop()).entryList({QStringLiteral("TSYBackup-*.qdb")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        const QString backup = QDir(h->desktop()).filePath(backups[0]);
        if (path == u"backup") {
            written << backup;
        } else {
            // A copy that anyone may read is restored: the database is private all the same.
            QVERIFY(::chmod(QFile::encodeName(backup).constData(), 0644) == 0);
            h->choose(backup);
            h->answer(true);
            main->RestoreDatabase();
            QCOMPARE(h->takeMessages().size(), 2);
            QCOMPARE(h->quitCodes, QList<int>{0});
        }
    } else if (path == u"export") {
        // A new file, and one already there that anyone could read.
        const QString fresh = QDir(h->desktop()).filePath(QStringLiteral("Tessary.csv"));
        const QString existing = QDir(h->desktop()).filePath(QStringLiteral("old.csv"));
        QVERIFY(faults::writeFile(existing, "old"));
        QVERIFY(::chmod(QFile::encodeName(existing).constData(), 0644) == 0);
        for (const QString &target : {fresh, existing}) {
            h->choose(target);
            main->CSVExport_Tab1();
            QVERIFY(faults::readFile(target).contains("bank.example"));
        }
        written = QStringList{fresh, existing};
    }

    QCOMPARE(testing::Harness::mode(h->dataFolder()), 0700);
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"TSY.qdb"});
    QCOMPARE(testing::Harness::mode(h->databaseFile()), 0600);
    for (const QString &file : written)
        QVERIFY2(testing::Harness::mode(file) == 0600, qPrintable(file));
}

TESSARY_TEST_MAIN(FileModesTest)
#include "tst_filemodes.moc"
