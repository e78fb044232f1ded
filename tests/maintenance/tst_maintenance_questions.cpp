#include "MaintenanceFixture.h"
#include "mainwindow/MainToolbar.h"
#include "platform/MenuBar.h"
#include "support/TestCase.h"

#include <QDir>

// The questions the toolbar and the Commands menu ask before a data-maintenance operation, and
// that No leaves everything as it was without opening a dialog.
class MaintenanceQuestionsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void noChangesNothing_data();
    void noChangesNothing();
    void deleteQuestionWithAnEmptyFirstColumn();
};

void MaintenanceQuestionsTest::noChangesNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("question");

    const QString exportText = QStringLiteral("This will create a CSV file\n%1\n\nIs that what you want to do?");
    const QString importText = QStringLiteral("This will import a CSV file\n%1\nIs that what you want to do?\n\n"
                                              "If you are unsure select 'NO' and create a backup first");
    const QString wholeSheet = QStringLiteral("%1\nThis will delete ALL the data!\n\nAre You Sure?");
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
    h->createDatabase();
    fixture::addPassword(*h, {"Password entry", "site", "user", "pw", "date"});
    fixture::addTelephone(*h, {"Telephone entry", "street", "mail", "home", "mobile"});
    Orvalis *w = fixture::mainWindow(tab);
    platform::Listbox *list = fixture::sheetList(w, tab);
    list->SetListIndex(0);
    const QByteArray database = fixture::readFile(h->databaseFile());
    MainToolbar *toolbar = w->MainToolbar1;

    h->answer(false);
    if (command == u"toolbarExport")
        toolbar->Click(toolbar->ExportCSVButton);
    else if (command == u"toolbarImport")
        toolbar->Click(toolbar->ImportCSVButton);
    else if (command == u"toolbarDelete")
        toolbar->Click(toolbar->DeleteButton);
    else if (command == u"menuExport")
        QVERIFY(w->CommandsExportCSV()->Trigger());
    else if (command == u"menuImport")
        QVERIFY(w->CommandsImportCSV()->Trigger());
    else if (command == u"menuDeleteSheet")
        QVERIFY(w->CommandsDeleteSheet()->Trigger());

    QCOMPARE(h->takeMessages(), QStringList{question});
    QCOMPARE(h->fileRequests.size(), 0);
    QCOMPARE(fixture::readFile(h->databaseFile()), database);
    QCOMPARE(w->Listbox1->ListCount(), 1);
    QCOMPARE(w->Listbox2->ListCount(), 1);
    QCOMPARE(QDir(h->desktop()).entryList(QDir::Files), QStringList());
}

void MaintenanceQuestionsTest::deleteQuestionWithAnEmptyFirstColumn() {
    h->createDatabase();
    fixture::addPassword(*h, {"", "site", "user", "pw", "date"});
    Orvalis *w = fixture::mainWindow();
    w->Listbox1->SetListIndex(0);

    h->answer(false);
    w->MainToolbar1->Click(w->MainToolbar1->DeleteButton);

    QCOMPARE(h->takeMessages(), QStringList{"Delete this Record\n\n\nAre You Sure?"});
    QCOMPARE(w->Listbox1->ListCount(), 1);
}

TESSARY_TEST_MAIN(MaintenanceQuestionsTest)
#include "tst_maintenance_questions.moc"
