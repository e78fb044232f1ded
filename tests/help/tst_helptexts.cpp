#include "Resources/HelpTexts.h"
#include "help/w_Help.h"
#include "platform/Label.h"
#include "support/TestCase.h"

#include <QDir>
#include <QFile>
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

private:
    // A bundle <home>/Bundle with bin/tessary and, when asked, Resources; the program runs from it.
    QString makeBundle(bool withResources = true) {
        const QString bundle = h->home() + QStringLiteral("/Bundle");
        QDir().mkpath(bundle + QStringLiteral("/bin"));
        QFile executable(bundle + QStringLiteral("/bin/tessary"));
        if (!executable.open(QIODevice::WriteOnly))
            return QString();
        if (withResources)
            QDir().mkpath(bundle + QStringLiteral("/Resources"));
        h->setExecutableFile(executable.fileName());
        return bundle + QStringLiteral("/Resources");
    }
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

    QCOMPARE(HelpTexts::Adding_New_Entries(), QString::fromUtf8(content));

    QVERIFY(write(file, "changed"));
    QCOMPARE(HelpTexts::Adding_New_Entries(), QString::fromUtf8(content));
    QVERIFY(QFile::remove(file));
    QCOMPARE(HelpTexts::Adding_New_Entries(), QString::fromUtf8(content));
}

void HelpTextsTest::missingFileStaysEmptyForTheRun() {
    const QString resources = makeBundle();
    QCOMPARE(HelpTexts::Backup_Database(), QString());
    QVERIFY(write(resources + QStringLiteral("/Backup_Database.txt"), "Backup Database\n"));
    QCOMPARE(HelpTexts::Backup_Database(), QString());
}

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
    QCOMPARE(HelpTexts::Export_A_CSV_File(), QString());
}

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
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    QCOMPARE(w->TextArea1->toPlainText(), QString());
    QCOMPARE(h->takeMessages(), QStringList());
}

TESSARY_TEST_MAIN(HelpTextsTest)
#include "tst_helptexts.moc"
