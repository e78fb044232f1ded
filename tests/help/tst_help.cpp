/*
 * Exercises the help window: the topic it opens on, the fixed layout of its grey panel, the
 * fifteen topic labels and the file each one loads, bolding on hover, the read-only text area,
 * keys that must not close it, and reuse of the open window from the main window. Expected texts
 * are read straight from the bundle's resources folder by bundleText, so every comparison is
 * against the shipped files themselves. Each test gets the window through open(). topicLabels
 * lists the clickable labels from the top of the panel down. boldTopics turns their bold state
 * into a list of captions, so one comparison checks whether no topic, or exactly which one, is
 * bold.
 */
#include "help/w_Help.h"
#include "Resources/HelpTexts.h"
#include "Resources/Resources.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/ImageWell.h"
#include "platform/Label.h"
#include "platform/MenuBar.h"
#include "support/TestCase.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QPushButton>
#include <QTextEdit>

#include <map>

// Every test here reads the bundle's own help files, so the per-run caches agree whatever runs first.
class HelpTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void opensOnGeneralInformation();
    void accessorsReturnTheirFilesExactly_data();
    void accessorsReturnTheirFilesExactly();
    void eachTopicLabelShowsItsOwnFile_data();
    void eachTopicLabelShowsItsOwnFile();
    void hoverBoldsOneLabelAtATime();
    void headingAndLogoIgnoreThePointer();
    void textAreaCannotBeChanged();
    void returnAndEscapeDoNotClose();
    void showingAgainKeepsTheTopicUntilClosed();

private:
    // Each test calls this instead of constructing w_Help; opensOnGeneralInformation checks that
    // the window it returns is already visible.
    static w_Help *open() { return platform::ImplicitInstance<w_Help>(); }
    // Decodes the file as UTF-8 with no trimming, so line breaks and trailing blanks take part in
    // every comparison. An unreadable file yields a marker naming it rather than an empty string,
    // so a missing file can never match an empty text area.
    static QString bundleText(const QString &file) {
        QFile f(QDir(Resources::Folder()).filePath(file));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                           : QStringLiteral("<unreadable %1>").arg(file);
    }
    // Listed in panel order, tops 89 to 510 in the data rows. Label14 and Label15 are left out:
    // Label14 is bold from the start, so including it would put its caption into every boldTopics
    // result.
    static QList<platform::Label *> topicLabels(w_Help *w) {
        return {w->Label13, w->Label9, w->Label1, w->Label2,  w->Label3,  w->Label4,  w->Label7, w->Label6,
                w->Label16, w->Label5, w->Label8, w->Label18, w->Label19, w->Label21, w->Label17};
    }
    // Captions of the topic labels that are bold now, in panel order. An empty list means no topic
    // is highlighted; a one-element list pins which one is.
    static QStringList boldTopics(w_Help *w) {
        QStringList bold;
        for (platform::Label *label : topicLabels(w))
            if (label->Bold())
                bold << label->Text();
        return bold;
    }
    // The default (-1, -1) means the centre, since any negative x selects it. Processing events
    // afterwards lets the enter and leave handling run before the caller checks bold state.
    static void hover(QWidget *widget, QPoint at = QPoint(-1, -1)) {
        QTest::mouseMove(widget, at.x() < 0 ? widget->rect().center() : at);
        QCoreApplication::processEvents();
    }
    // A point of the grey panel that no label or picture covers.
    static constexpr QPoint BarePanel{20, 580};
};

void HelpTest::opensOnGeneralInformation() {
    w_Help *w = open();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Help Centre"));
    QCOMPARE(QSize(w->Width(), w->Height()), QSize(851, 613));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));

    const QString general = bundleText(QStringLiteral("General_Information.txt"));
    // Guards the comparison below: a missing bundle file fails here with a clear cause, through
    // bundleText's marker, rather than as a text mismatch.
    QVERIFY(general.startsWith(QLatin1String("General Information")));
    QCOMPARE(w->TextArea1->toPlainText(), general);
    // Showing General Information does not bold Label13; bold follows the pointer only, as
    // hoverBoldsOneLabelAtATime checks.
    QCOMPARE(boldTopics(w), QStringList());

    // The panel is 305 wide and as tall as the window. Every topic label must end left of x = 305,
    // which eachTopicLabelShowsItsOwnFile checks.
    QCOMPARE(w->Rectangle1->geometry(), QRect(0, 0, 305, 613));
    QCOMPARE(w->Rectangle1->palette().color(QPalette::Window), QColor(0xCC, 0xCC, 0xCC));
    QCOMPARE(w->Label14->Text(), QStringLiteral("Tessary"));
    QVERIFY(w->Label14->Bold());
    QCOMPARE(w->Label14->font().pointSizeF(), 16.0);
    // Text() keeps the stored trailing carriage return while the widget's displayed text() has
    // none, so both accessors are pinned.
    QCOMPARE(w->Label15->Text(), QStringLiteral("User Manual\r"));
    QCOMPARE(w->Label15->text(), QStringLiteral("User Manual"));
    QVERIFY(w->Canvas1->Backdrop());
    // The logo spans x 181 to 284 and y 20 to 122, beside the two 128-wide labels at tops 89 and
    // 118. That is why those labels must stop short of x = 181.
    QCOMPARE(w->Canvas1->geometry(), QRect(181, 20, 104, 103));

    QCOMPARE(w->TextArea1->geometry(), QRect(325, 17, 506, 534));
    QCOMPARE(w->TextArea1->font().families().value(0), QStringLiteral("Arial"));
    QCOMPARE(w->TextArea1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w->PushButton1->text(), QStringLiteral("close"));
    QCOMPARE(w->PushButton1->geometry(), QRect(751, 563, 80, 30));
    QVERIFY(!w->PushButton1->isDefault());
    // With no default button, nothing is bound to Return; returnAndEscapeDoNotClose relies on the
    // window staying open.
    QCOMPARE(w->DefaultButton(), nullptr);

    // Clicking the topic already shown shows the same text again.
    QTest::mouseClick(w->Label13, Qt::LeftButton);
    QCOMPARE(w->TextArea1->toPlainText(), general);
}

// The function pointer travels through the data table as void *, because QTest columns need a
// registered metatype. The test casts it back to the same signature.
void HelpTest::accessorsReturnTheirFilesExactly_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<void *>("accessor");
    const std::pair<const char *, QString (*)()> all[] = {
        {"Adding_New_Entries", HelpTexts::Adding_New_Entries},
        {"Backup_Database", HelpTexts::Backup_Database},
        {"Changing_The_Master_Password", HelpTexts::Changing_The_Master_Password},
        {"Delete_Whole_Sheet", HelpTexts::Delete_Whole_Sheet},
        {"Deleting_Entries", HelpTexts::Deleting_Entries},
        {"Editing_Entries", HelpTexts::Editing_Entries},
        {"Export_A_CSV_File", HelpTexts::Export_A_CSV_File},
        {"General_Information", HelpTexts::General_Information},
        {"Getting_Started", HelpTexts::Getting_Started},
        {"Import_Database_From_Spreadsheet", HelpTexts::Import_Database_From_Spreadsheet},
        {"Password_Generator", HelpTexts::Password_Generator},
        {"Quit_And_Lock_Screen", HelpTexts::Quit_And_Lock_Screen},
        {"Restore_Database", HelpTexts::Restore_Database},
        {"Text_Size", HelpTexts::Text_Size},
        {"Website_Button", HelpTexts::Website_Button},
    };
    // Row and file both come from the stem; for example, "Text_Size" becomes row Text_Size and
    // file Text_Size.txt.
    for (const auto &[name, accessor] : all)
        QTest::newRow(name) << QString::fromLatin1(name) + QStringLiteral(".txt") << reinterpret_cast<void *>(accessor);
}

void HelpTest::accessorsReturnTheirFilesExactly() {
    QFETCH(QString, file);
    QFETCH(void *, accessor);
    // Casts back to the exact type stored in the data row; calling through any other signature
    // would be undefined behaviour.
    const QString text = reinterpret_cast<QString (*)()>(accessor)();
    // An empty bundle file would make both sides empty and pass the comparison, so a non-empty
    // text is required first.
    QVERIFY(!text.isEmpty());
    QCOMPARE(text, bundleText(file));
}

// Columns: member name, expected top (x is always 41), design width, caption and the file a click
// must load. Only Label13 and Label9 are 128 wide, being beside the logo; the rest are 209.
void HelpTest::eachTopicLabelShowsItsOwnFile_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("file");
    QTest::newRow("Label13") << "Label13" << 89 << 128 << "General Information"
                             << "General_Information.txt";
    QTest::newRow("Label9") << "Label9" << 118 << 128 << "Getting Started"
                            << "Getting_Started.txt";
    QTest::newRow("Label1") << "Label1" << 148 << 209 << "Adding New Entries"
                            << "Adding_New_Entries.txt";
    QTest::newRow("Label2") << "Label2" << 177 << 209 << "Editing Entries"
                            << "Editing_Entries.txt";
    QTest::newRow("Label3") << "Label3" << 207 << 209 << "Deleting Entries"
                            << "Deleting_Entries.txt";
    QTest::newRow("Label4") << "Label4" << 237 << 209 << "Backup Database"
                            << "Backup_Database.txt";
    QTest::newRow("Label7") << "Label7" << 266 << 209 << "Restore Database"
                            << "Restore_Database.txt";
    // Caption and file name need not match: this label reads Import Data from Spreadsheets but
    // loads Import_Database_From_Spreadsheet.txt.
    QTest::newRow("Label6") << "Label6" << 296 << 209 << "Import Data from Spreadsheets"
                            << "Import_Database_From_Spreadsheet.txt";
    QTest::newRow("Label16") << "Label16" << 326 << 209 << "Export Data to CSV"
                             << "Export_A_CSV_File.txt";
    QTest::newRow("Label5") << "Label5" << 355 << 209 << "Changing the Master Password"
                            << "Changing_The_Master_Password.txt";
    QTest::newRow("Label8") << "Label8" << 385 << 209 << "Delete a Whole Sheet of Data"
                            << "Delete_Whole_Sheet.txt";
    QTest::newRow("Label18") << "Label18" << 417 << 209 << "Website Button"
                             << "Website_Button.txt";
    QTest::newRow("Label19") << "Label19" << 449 << 209 << "Password Generator"
                             << "Password_Generator.txt";
    QTest::newRow("Label21") << "Label21" << 480 << 209 << "Text Size"
                             << "Text_Size.txt";
    QTest::newRow("Label17") << "Label17" << 510 << 209 << "Quit and Lock Screen"
                             << "Quit_And_Lock_Screen.txt";
}

void HelpTest::eachTopicLabelShowsItsOwnFile() {
    QFETCH(QString, label);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(QString, caption);
    QFETCH(QString, file);
    // Maps the row's name to a pointer-to-member, so one body reaches any of the labels. at()
    // throws on an unknown name instead of quietly testing nothing.
    static const std::map<QString, platform::Label *w_Help::*> members = {
        {"Label1", &w_Help::Label1},   {"Label2", &w_Help::Label2},   {"Label3", &w_Help::Label3},
        {"Label4", &w_Help::Label4},   {"Label5", &w_Help::Label5},   {"Label6", &w_Help::Label6},
        {"Label7", &w_Help::Label7},   {"Label8", &w_Help::Label8},   {"Label9", &w_Help::Label9},
        {"Label13", &w_Help::Label13}, {"Label16", &w_Help::Label16}, {"Label17", &w_Help::Label17},
        {"Label18", &w_Help::Label18}, {"Label19", &w_Help::Label19}, {"Label21", &w_Help::Label21},
    };
    w_Help *w = open();
    platform::Label *topic = w->*members.at(label);
    QCOMPARE(topic->Text(), caption);
    QCOMPARE(topic->geometry().topLeft(), QPoint(41, top));
    QCOMPARE(topic->height(), 20);
    // At least the design width; wider only where the bold caption would be clipped.
    QVERIFY(topic->width() >= width);
    QFont bold = topic->font();
    bold.setBold(true);
    // The label is either exactly the design width or no wider than its bold caption plus 2
    // pixels. For example, a caption measuring 215 pixels in bold allows a label up to 217 wide.
    QVERIFY(topic->width() == width || topic->width() <= QFontMetrics(bold).horizontalAdvance(caption) + 2);
    // right() is x + width - 1, so a 209-wide label at x 41 ends at 249, inside the panel's 305.
    QVERIFY(topic->geometry().right() < w->Rectangle1->width());
    if (width == 128)
        QVERIFY(topic->geometry().right() < w->Canvas1->x()); // clear of the logo
    QVERIFY(!topic->Bold());

    // Start from another topic so that the click has to replace the text.
    QTest::mouseClick(file == u"Text_Size.txt" ? w->Label19 : w->Label21, Qt::LeftButton);
    // Proves the starting text differs, so the final comparison cannot pass merely because the
    // topic was already showing.
    QVERIFY(w->TextArea1->toPlainText() != bundleText(file));

    QTest::mouseClick(topic, Qt::LeftButton);
    QCOMPARE(w->TextArea1->toPlainText(), bundleText(file));
}

void HelpTest::hoverBoldsOneLabelAtATime() {
    w_Help *w = open();
    // Pointer moves sent before the window is exposed may not reach it, which would leave every
    // label unbolded.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Down the panel and back up, from each label straight onto the next.
    QList<platform::Label *> sweep = topicLabels(w);
    // Appends the labels from the second-to-last back to the first. For example, 15 labels give a
    // sweep of 29 steps (0 to 14, then 13 to 0), so every move goes between neighbours and the
    // bottom label is not entered twice in a row.
    for (int i = sweep.size() - 2; i >= 0; --i)
        sweep << sweep[i];
    for (platform::Label *label : sweep) {
        hover(label);
        // Exactly one bold caption at each step means entering a label also unbolded the one just
        // left.
        QCOMPARE(boldTopics(w), QStringList{label->Text()});
    }

    // A click neither bolds nor unbolds, and leaves the text shown once the pointer has gone.
    hover(w->Label17);
    QTest::mouseClick(w->Label17, Qt::LeftButton);
    QCOMPARE(boldTopics(w), QStringList{QStringLiteral("Quit and Lock Screen")});
    hover(w->TextArea1);
    QCOMPARE(boldTopics(w), QStringList());
    QCOMPARE(w->TextArea1->toPlainText(), bundleText(QStringLiteral("Quit_And_Lock_Screen.txt")));
    hover(w->Label21);
    // Leaving a label for the bare grey panel, rather than for another widget, must clear the bold
    // as well.
    hover(w->Rectangle1, BarePanel);
    QCOMPARE(boldTopics(w), QStringList());
}

// None of the heading, subtitle, logo or bare panel may change the shown text or bold a topic,
// whether hovered or clicked. The heading keeps its bold and the subtitle stays plain.
void HelpTest::headingAndLogoIgnoreThePointer() {
    w_Help *w = open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // A topic other than the opening one is loaded first, so a reset to General Information would
    // show up.
    QTest::mouseClick(w->Label4, Qt::LeftButton);
    const QString shown = w->TextArea1->toPlainText();
    // The casts give the braced list a single element type; the three widgets are of different
    // classes.
    for (QWidget *still :
         {static_cast<QWidget *>(w->Label14), static_cast<QWidget *>(w->Label15), static_cast<QWidget *>(w->Canvas1)}) {
        hover(still);
        QTest::mouseClick(still, Qt::LeftButton);
    }
    hover(w->Rectangle1, BarePanel);
    QTest::mouseClick(w->Rectangle1, Qt::LeftButton, {}, BarePanel);
    QCOMPARE(w->TextArea1->toPlainText(), shown);
    QCOMPARE(boldTopics(w), QStringList());
    QVERIFY(w->Label14->Bold());
    QVERIFY(!w->Label15->Bold());
}

void HelpTest::textAreaCannotBeChanged() {
    w_Help *w = open();
    const QString shown = w->TextArea1->toPlainText();
    w->TextArea1->setFocus();
    QTest::keyClicks(w->TextArea1, QStringLiteral("typed"));
    QTest::keyClick(w->TextArea1, Qt::Key_Backspace);
    QTest::keyClick(w->TextArea1, Qt::Key_Delete);
    // Tab is included because an editable QTextEdit inserts a tab character for it by default.
    QTest::keyClick(w->TextArea1, Qt::Key_Tab);
    QCOMPARE(w->TextArea1->toPlainText(), shown);
    QVERIFY(w->TextArea1->isReadOnly());
}

// Keys go first to the window itself, then to the text area after focus has moved to the close
// button. In neither case may the window close or stop being the open w_Help instance.
void HelpTest::returnAndEscapeDoNotClose() {
    w_Help *w = open();
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Escape);
    w->PushButton1->setFocus();
    QTest::keyClick(w->TextArea1, Qt::Key_Return);
    QTest::keyClick(w->TextArea1, Qt::Key_Escape);
    QVERIFY(!w->IsClosed());
    QCOMPARE(platform::OpenInstance<w_Help>(), w);
}

void HelpTest::showingAgainKeepsTheTopicUntilClosed() {
    h->createDatabase();
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    QVERIFY(main->CommandsHelp()->Trigger());
    w_Help *w = platform::OpenInstance<w_Help>();
    QVERIFY(w);
    QTest::mouseClick(w->Label8, Qt::LeftButton);
    const QString sheet = bundleText(QStringLiteral("Delete_Whole_Sheet.txt"));
    QCOMPARE(w->TextArea1->toPlainText(), sheet);

    // Opening help again from the toolbar must return the same window with the chosen topic still
    // shown.
    main->MainToolbar1->Click(main->MainToolbar1->HelpButton);
    QCOMPARE(platform::OpenInstance<w_Help>(), w);
    QCOMPARE(w->TextArea1->toPlainText(), sheet);

    w->PushButton1->click();
    QVERIFY(w->IsClosed());
    QVERIFY(!platform::OpenInstance<w_Help>());
    // Flushes pending deferred deletes, so any cleanup queued by the close has run before help is
    // opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    main->MainToolbar1->Click(main->MainToolbar1->HelpButton);
    w_Help *again = platform::OpenInstance<w_Help>();
    QVERIFY(again);
    // A window opened after the close starts on General Information, not on the topic chosen
    // before.
    QCOMPARE(again->TextArea1->toPlainText(), bundleText(QStringLiteral("General_Information.txt")));
}

TESSARY_TEST_MAIN(HelpTest)
#include "tst_help.moc"
