/*
 * Qt Test cases for the four entry editor windows; most of them run over a data column whose kind
 * holds an EditorKind value. Each test creates a fresh database and main window through the
 * fixture, opens an editor with openThroughToolbar, and then checks the layout, the keyboard
 * handling, the field contents or the rows written to the sheet's table. The file-level helpers
 * tabOrder and drawnArea turn the window into lists and rectangles that the design test compares.
 * kinds fills the kind column, either for every editor or only for the two password editors.
 */
#include "EditorFixture.h"

#include "Resources/Resources.h"
#include "editors/PasswordEditor.h"
#include "platform/ImageWell.h"
#include "platform/Label.h"
#include "platform/System.h"
#include "support/TestCase.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>

#include <memory>
#include <vector>

using namespace fixture;

class EditorWindowsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void design_data();
    void design();
    void returnPressesPushButton1_data();
    void returnPressesPushButton1();
    void keyOnAFocusedButtonPressesThatButton_data();
    void keyOnAFocusedButtonPressesThatButton();
    void tabFillsEveryFieldBeforeTheButtons_data();
    void tabFillsEveryFieldBeforeTheButtons();
    void newAgainKeepsTypedTextAndCloseDiscardsIt_data();
    void newAgainKeepsTypedTextAndCloseDiscardsIt();
    void editWindowShowsTheLastOpenedRow_data();
    void editWindowShowsTheLastOpenedRow();
    void doubleClickOpensTheEditWindow_data();
    void doubleClickOpensTheEditWindow();
    void generatePassword_data();
    void generatePassword();
    void clipboardTick_data();
    void clipboardTick();
    void anotherEntryUnticksTheClipboardTick();
    void dateEntered();

private:
    // With passwordOnly set, only the two password editors get rows, because only PasswordEditor
    // has the Generate button and the clipboard tick.
    void kinds(bool passwordOnly = false) {
        QTest::addColumn<int>("kind");
        QTest::newRow("w_insert_tab0") << int(InsertPasswords);
        QTest::newRow("w_edit_tab0") << int(EditPasswords);
        if (passwordOnly)
            return;
        QTest::newRow("w_insert_tab1") << int(InsertTelephones);
        QTest::newRow("w_edit_tab1") << int(EditTelephones);
    }

    // A main window over a database holding one entry (key 5) in each sheet.
    Orvalis *mainWithOneEntryEach() {
        h->createDatabase();
        // Key 5 exists in both tables. An insert window's saved row therefore gets key 6, and an
        // edit window opened at row 0 overwrites key 5, as tabFillsEveryFieldBeforeTheButtons
        // expects.
        addEntry(*h, PasswordSheet, 5, {"Bank", "bank.example", "me", "pw", "1/2/25 10:00"});
        addEntry(*h, TelephoneSheet, 5, {"Ann", "1 Road", "ann@mail.example", "0123", "0789"});
        return openMainWindow();
    }

    // The editor as the user has it: in front, taking the keys.
    static bool activate(EntryEditor *editor) {
        // Waiting until the window is really active makes the later key clicks and focusWidget
        // checks reach this editor.
        editor->activateWindow();
        return QTest::qWaitForWindowActive(editor);
    }
};

// The focus chain from the window's first field, keeping only what Tab stops at.
static QList<QWidget *> tabOrder(EntryEditor *editor) {
    QList<QWidget *> order;
    // Starts at TextField1 and follows the circular focus chain until it returns there, so each
    // widget in the chain is visited once.
    QWidget *widget = editor->TextField1;
    do {
        // Keeps only the widgets a Tab press would stop at: those with tab focus, enabled, and
        // inside this editor.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && editor->isAncestorOf(widget))
            order << widget;
        widget = widget->nextInFocusChain();
    } while (widget != editor->TextField1);
    return order;
}

// Where a control paints: a label only where its text stands, anything else its whole box.
static QRect drawnArea(QWidget *control) {
    // A label's box can be wider than its text, so comparing geometries would report overlaps
    // where nothing is painted. For a label, the text's advance and one line height are placed
    // inside its box according to its alignment.
    auto *label = qobject_cast<QLabel *>(control);
    if (!label)
        return control->geometry();
    const QFontMetrics metrics(label->font());
    return QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                               QSize(metrics.horizontalAdvance(label->text()), metrics.height()), label->geometry());
}

void EditorWindowsTest::design_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("saveCaption");
    QTest::addColumn<QSize>("size");

    // Each row gives the heading, the caption of the first button and the expected size; the edit
    // passwords window is the only one 237 high.
    QTest::newRow("w_insert_tab0") << int(InsertPasswords) << "Tessary (New Entry)"
                                   << "Save Data" << QSize(650, 254);
    QTest::newRow("w_edit_tab0") << int(EditPasswords) << "Tessary (EDIT)"
                                 << "Update Data" << QSize(650, 237);
    QTest::newRow("w_insert_tab1") << int(InsertTelephones) << "Telephone Contacts (New Entry)"
                                   << "Save Data" << QSize(600, 254);
    QTest::newRow("w_edit_tab1") << int(EditTelephones) << "Telephone Contacts (EDIT)"
                                 << "Update Data" << QSize(600, 254);
}

void EditorWindowsTest::design() {
    QFETCH(int, kind);
    QFETCH(QString, heading);
    QFETCH(QString, saveCaption);
    QFETCH(QSize, size);

    // Row 0 exists in each sheet, so the edit kinds open on the key 5 entry, while the insert
    // kinds ignore the row.
    Orvalis *main = mainWithOneEntryEach();
    EntryEditor *editor = openThroughToolbar(main, kind, 0);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());

    // All four kinds share this window title; the kind shows only in Label1's heading.
    QCOMPARE(editor->windowTitle(), QStringLiteral("Data Insert Window"));
    QCOMPARE(editor->Width(), size.width());
    QCOMPARE(editor->Height(), size.height());
    QCOMPARE(editor->Label1->Text(), heading);
    QVERIFY(editor->Label1->Bold());
    QCOMPARE(editor->PushButton1->text(), saveCaption);
    QCOMPARE(editor->PushButton2->text(), QStringLiteral("Close"));
    // PushButton1 is the default button, which returnPressesPushButton1 relies on.
    QCOMPARE(editor->DefaultButton(), editor->PushButton1);

    const bool passwords = sheetOf(kind).tab == PasswordSheet.tab;
    // The Text() of each field label ends in a carriage return that the displayed text() drops.
    const QStringList labels =
        passwords ? QStringList{"Information:\r", "Website (URL):\r", "Username:\r", "Password:\r", "Date Entered:\r"}
                  : QStringList{"Name:\r", "Address:\r", "Email:\r", "Home Phone:\r", "Mobile Phone:\r"};
    const QList<platform::Label *> fieldLabels = {editor->Label2, editor->Label3, editor->Label4, editor->Label5,
                                                  editor->Label6};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(fieldLabels[i]->Text(), labels[i]);
        QCOMPARE(fieldLabels[i]->text(), labels[i].chopped(1)); // the carriage return is not drawn
    }

    // Nothing is cut off: every label and button caption fits its box.
    QList<QWidget *> captioned = {editor->Label1, editor->PushButton1, editor->PushButton2};
    for (platform::Label *label : fieldLabels)
        captioned << label;
    auto *passwordEditor = qobject_cast<PasswordEditor *>(editor);
    // Only the password kinds are PasswordEditor, which adds PushButton3; whether the cast
    // succeeds must match the sheet.
    QCOMPARE(passwordEditor != nullptr, passwords);
    if (passwordEditor) {
        QCOMPARE(passwordEditor->PushButton3->text(), QStringLiteral("Generate a Password"));
        QVERIFY(passwordEditor->PushButton3->font().bold());
        captioned << passwordEditor->PushButton3;
    }
    // A label must fit both its text's advance and its line height; a button only has to fit the
    // width of its size hint.
    for (QWidget *widget : captioned) {
        const QFontMetrics metrics(widget->font());
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
            QVERIFY2(metrics.height() <= label->height(), qPrintable(label->text()));
        } else {
            auto *push = qobject_cast<QPushButton *>(widget);
            QVERIFY2(push->sizeHint().width() <= push->width(), qPrintable(push->text()));
        }
    }
    // Each label stands beside its field, clear of it and of every other control.
    const QList<QLineEdit *> fields = {editor->TextField1, editor->TextField2, editor->TextField3, editor->TextField4,
                                       editor->TextField5};
    for (int i = 0; i < 5; ++i) {
        // Each field starts 13 pixels right of its label's right edge, and the vertical centres of
        // the two differ by at most one pixel.
        QCOMPARE(fieldLabels[i]->geometry().right() + 13, fields[i]->x());
        QVERIFY(std::abs(fieldLabels[i]->geometry().center().y() - fields[i]->geometry().center().y()) <= 1);
    }
    // Generate a Password stands where the design puts it: in the edit window on the Password field's
    // last column of pixels, the one place where two controls meet.
    if (passwordEditor) {
        // The two windows place the button 8 pixels apart, which is why only EditPasswords gets
        // the one-column overlap allowed below.
        const int left = kind == EditPasswords ? 467 : 475;
        QCOMPARE(passwordEditor->PushButton3->geometry(), QRect(left, 145, 149, 30));
    }
    // Allows exactly the TextField4 and PushButton3 pair, in either order, and only in the edit
    // passwords window. The kind check comes first, so passwordEditor is dereferenced only where
    // it is known to be non-null.
    const auto designedToMeet = [&](QWidget *a, QWidget *b) {
        return kind == EditPasswords && ((a == editor->TextField4 && b == passwordEditor->PushButton3) ||
                                         (b == editor->TextField4 && a == passwordEditor->PushButton3));
    };
    // Only direct children of the content area are compared, and every ordered pair is checked, so
    // any overlap is reported twice with both class names.
    const QList<QWidget *> controls = editor->Content()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // A pair passes when both are the same widget, when their drawn areas are disjoint, or when it
    // is the designed pair and the overlap is exactly one pixel wide.
    for (QWidget *a : controls)
        for (QWidget *b : controls)
            QVERIFY2(a == b || !drawnArea(a).intersects(drawnArea(b)) ||
                         (designedToMeet(a, b) && drawnArea(a).intersected(drawnArea(b)).width() == 1),
                     qPrintable(a->metaObject()->className() + QStringLiteral(" / ") + b->metaObject()->className()));

    // The new password entry is dated by its window; every other field can be typed in.
    QCOMPARE(editor->TextField5->isEnabled(), kind != InsertPasswords);
    for (QLineEdit *field : {editor->TextField1, editor->TextField2, editor->TextField3, editor->TextField4})
        QVERIFY(field->isEnabled() && !field->isReadOnly() && field->echoMode() == QLineEdit::Normal);

    // Tab visits the fields top to bottom, then PushButton1 and the other buttons.
    QList<QWidget *> expected = {editor->TextField1, editor->TextField2, editor->TextField3, editor->TextField4};
    // TextField5 is expected only when it is enabled, because tabOrder drops disabled widgets;
    // PushButton3 comes last, after Close.
    if (editor->TextField5->isEnabled())
        expected << editor->TextField5;
    expected << editor->PushButton1 << editor->PushButton2;
    if (passwordEditor)
        expected << passwordEditor->PushButton3;
    QCOMPARE(tabOrder(editor), expected);
}

void EditorWindowsTest::returnPressesPushButton1_data() {
    kinds();
}

void EditorWindowsTest::returnPressesPushButton1() {
    QFETCH(int, kind);
    Orvalis *main = mainWithOneEntryEach();
    EntryEditor *editor = openThroughToolbar(main, kind, 0);
    // Spying on both the button's clicked signal and the window's Closed signal shows that Return
    // clicked the default button and that the click then closed the window.
    QSignalSpy clicks(editor->PushButton1, &QPushButton::clicked);
    QSignalSpy closes(editor, &platform::Window::Closed);

    editor->TextField1->setText(QStringLiteral("Typed"));
    // Return is sent to TextField3, not to the field that was changed, so the press has to reach
    // the default button from another field.
    QTest::keyClick(editor->TextField3, Qt::Key_Return);

    QCOMPARE(clicks.count(), 1);
    QCOMPARE(closes.count(), 1);
    const QList<QStringList> rows = table(*h, sheetOf(kind));
    // An edit overwrites the key 5 row, which leaves one row; an insert adds a second row. Column
    // 1 of a table row is the first field, after the key.
    QCOMPARE(rows.size(), isEdit(kind) ? 1 : 2);
    QVERIFY(std::any_of(rows.begin(), rows.end(), [](const QStringList &row) { return row[1] == "Typed"; }));
}

void EditorWindowsTest::keyOnAFocusedButtonPressesThatButton_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("button"); // "save", "close" or "generate"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // The array is indexed by kind, so it must follow the order of EditorKind.
    const char *names[] = {"w_insert_tab0", "w_edit_tab0", "w_insert_tab1", "w_edit_tab1"};
    const std::pair<const char *, Qt::Key> keys[] = {{"Return", Qt::Key_Return}, {"Space", Qt::Key_Space}};
    // Each kind gets Return and Space on Save and on Close, plus Generate for the password kinds,
    // and keypad Enter on Close. That makes 5 rows for each telephone kind and 7 for each password
    // kind, 24 in all.
    for (int kind : {InsertPasswords, EditPasswords, InsertTelephones, EditTelephones}) {
        QStringList buttons = {"save", "close"};
        if (sheetOf(kind).tab == PasswordSheet.tab)
            buttons << "generate";
        for (const QString &button : buttons)
            for (const auto &[keyName, key] : keys)
                QTest::addRow("%s, %s on %s", names[kind], keyName, qPrintable(button))
                    << kind << button << int(key) << int(Qt::NoModifier);
        QTest::addRow("%s, keypad Enter on close", names[kind])
            << kind << QStringLiteral("close") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
}

void EditorWindowsTest::keyOnAFocusedButtonPressesThatButton() {
    QFETCH(int, kind);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Orvalis *main = mainWithOneEntryEach();
    EntryEditor *editor = openThroughToolbar(main, kind, 0);
    QVERIFY(activate(editor));
    editor->TextField1->setText(QStringLiteral("Typed"));
    // The table and the password are captured before the key press, so the test can show that
    // Close and Generate left the database alone and that Generate changed only TextField4.
    const QList<QStringList> before = table(*h, sheetOf(kind));
    const QString password = editor->TextField4->text();

    auto *passwordEditor = qobject_cast<PasswordEditor *>(editor);
    // passwordEditor is dereferenced only for "generate", and that button has rows only for the
    // password kinds.
    QPushButton *focused = button == u"save"    ? editor->PushButton1
                           : button == u"close" ? editor->PushButton2
                                                : passwordEditor->PushButton3;
    focused->setFocus(Qt::TabFocusReason);
    // Focus must really be on the button; otherwise the key would land elsewhere and the click
    // counts below would prove nothing.
    QCOMPARE(QApplication::focusWidget(), focused);
    QList<QPushButton *> buttons = {editor->PushButton1, editor->PushButton2};
    if (passwordEditor)
        buttons << passwordEditor->PushButton3;
    // QSignalSpy is a QObject and cannot be copied, so each spy is held through a unique_ptr at
    // the same index as its button.
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (QPushButton *push : buttons)
        clicks.push_back(std::make_unique<QSignalSpy>(push, &QPushButton::clicked));

    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // The focused button is clicked exactly once and every other button not at all, so Return on a
    // focused non-default button must not also fire PushButton1.
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(clicks[std::size_t(i)]->count(), buttons[i] == focused ? 1 : 0);
    const QList<QStringList> after = table(*h, sheetOf(kind));
    // Save closes the window and writes the typed text; the test stops here because the editor is
    // gone.
    if (button == u"save") {
        QVERIFY(!openInstance(kind));
        QVERIFY(std::any_of(after.begin(), after.end(), [](const QStringList &row) { return row[1] == "Typed"; }));
        return;
    }
    QCOMPARE(after, before);
    if (button == u"close") {
        QVERIFY(!openInstance(kind));
    } else {
        // Generate leaves the same window open, with the first field as typed and a new password
        // of SuggestionLength characters.
        QCOMPARE(openInstance(kind), editor);
        QCOMPARE(editor->TextField1->text(), QStringLiteral("Typed"));
        QVERIFY(editor->TextField4->text() != password);
        QCOMPARE(editor->TextField4->text().size(), PasswordEditor::SuggestionLength);
    }
}

void EditorWindowsTest::tabFillsEveryFieldBeforeTheButtons_data() {
    kinds();
}

void EditorWindowsTest::tabFillsEveryFieldBeforeTheButtons() {
    QFETCH(int, kind);
    const Sheet &sheet = sheetOf(kind);
    Orvalis *main = mainWithOneEntryEach();
    EntryEditor *editor = openThroughToolbar(main, kind, 0);
    QVERIFY(activate(editor));
    // Kept because the insert-passwords window disables TextField5; Tab passes over it, and the
    // window saves this starting text.
    const QString date = editor->TextField5->text();

    // Type each field and Tab on, as a user fills the window from the top (Tab selects a field's text).
    editor->TextField1->setFocus(Qt::TabFocusReason);
    // selectAll copies the selection that Tab makes on entering a field, so the typed text
    // replaces TextField1's starting content just as it does in the later fields.
    editor->TextField1->selectAll();
    QStringList typed;
    for (QLineEdit *field :
         {editor->TextField1, editor->TextField2, editor->TextField3, editor->TextField4, editor->TextField5}) {
        if (!field->isEnabled()) {
            typed << date;
            continue;
        }
        QCOMPARE(QApplication::focusWidget(), field);
        // Texts are numbered by position, typed 1 to typed 5, with the date taking the fifth slot
        // when that field is disabled, so a field filled out of order shows up in the comparison.
        typed << QStringLiteral("typed %1").arg(typed.size() + 1);
        QTest::keyClicks(field, typed.last());
        QTest::keyClick(field, Qt::Key_Tab);
    }
    QCOMPARE(fieldTexts(editor), typed);
    // After the last enabled field, Tab lands on PushButton1 ahead of the other buttons.
    QCOMPARE(QApplication::focusWidget(), editor->PushButton1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QVERIFY(!openInstance(kind));
    // An edit writes over key 5; an insert takes key 6, one past the only stored entry.
    const QString key = isEdit(kind) ? QStringLiteral("5") : QStringLiteral("6");
    // last() is the highest key because table() sorts by key.
    QCOMPARE(table(*h, sheet).last(), QStringList{key} + typed);
}

void EditorWindowsTest::newAgainKeepsTypedTextAndCloseDiscardsIt_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("w_insert_tab0") << int(InsertPasswords);
    QTest::newRow("w_insert_tab1") << int(InsertTelephones);
}

void EditorWindowsTest::newAgainKeepsTypedTextAndCloseDiscardsIt() {
    QFETCH(int, kind);
    h->createDatabase();
    Orvalis *main = openMainWindow();
    // The clock is fixed so the insert-passwords window's date can be told apart after the clock
    // moves.
    h->setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 15)));

    EntryEditor *editor = openThroughToolbar(main, kind);
    const QString date = editor->TextField5->text();
    setFieldTexts(editor, {"one", "two", "three", "four", "five"});
    const QStringList typed = fieldTexts(editor);

    // The clock moves before New is pressed again; the same window comes back, and its date still
    // shows the earlier time.
    h->setNow(QDateTime(QDate(2026, 3, 1), QTime(17, 45)));
    QCOMPARE(openThroughToolbar(main, kind), editor);
    QCOMPARE(fieldTexts(editor), typed);
    // The telephone window's TextField5 is enabled and keeps the typed "five"; the password
    // window's stays disabled, and setFieldTexts never wrote to it.
    QCOMPARE(editor->TextField5->text(), kind == InsertPasswords ? date : QStringLiteral("five"));

    QSignalSpy closes(editor, &platform::Window::Closed);
    editor->PushButton2->click();
    QCOMPARE(closes.count(), 1);
    QVERIFY(!openInstance(kind));
    // Close saved nothing, so the table is still empty.
    QCOMPARE(table(*h, sheetOf(kind)), QList<QStringList>());

    EntryEditor *fresh = openThroughToolbar(main, kind);
    QVERIFY(fresh && fresh != editor);
    // Only the insert-passwords window fills TextField5 when it opens; its date comes from the
    // moved clock and so must differ from the first window's.
    const QString freshDate =
        kind == InsertPasswords ? QLocale::system().toString(platform::Now(), QLocale::ShortFormat) : QString();
    QCOMPARE(fieldTexts(fresh), (QStringList{"", "", "", "", freshDate}));
    QVERIFY(freshDate.isEmpty() || freshDate != date);
}

void EditorWindowsTest::editWindowShowsTheLastOpenedRow_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("w_edit_tab0") << int(EditPasswords);
    QTest::newRow("w_edit_tab1") << int(EditTelephones);
}

void EditorWindowsTest::editWindowShowsTheLastOpenedRow() {
    QFETCH(int, kind);
    const Sheet &sheet = sheetOf(kind);
    h->createDatabase();
    addEntry(*h, sheet, 12, {"Alpha", "a2", "a3", "a4", "a5"});
    addEntry(*h, sheet, 40, {"Beta", "b2", "b3", "b4", ""});
    Orvalis *main = openMainWindow();
    platform::Listbox *list = listOf(main, sheet);
    // Rows are found by key rather than by assumed list positions.
    const int rowA = rowOfKey(list, 12);
    const int rowB = rowOfKey(list, 40);

    EntryEditor *editor = openThroughToolbar(main, kind, rowA);
    QCOMPARE(fieldTexts(editor), (QStringList{"Alpha", "a2", "a3", "a4", "a5"}));
    QCOMPARE(entryKey(editor), qint64(12));
    // This text is dropped when the second entry loads, as the next comparison shows.
    editor->TextField1->setText(QStringLiteral("typed for A"));

    QCOMPARE(openThroughToolbar(main, kind, rowB), editor);
    // An empty stored date stays empty: the entry's texts replace the window's own.
    QCOMPARE(fieldTexts(editor), (QStringList{"Beta", "b2", "b3", "b4", ""}));
    QCOMPARE(entryKey(editor), qint64(40));

    editor->TextField2->setText(QStringLiteral("changed"));
    // Update Data writes to key 40, the entry shown last; key 12 stays as stored despite the text
    // typed while it was shown.
    editor->PushButton1->click();
    QCOMPARE(table(*h, sheet),
             (QList<QStringList>{{"12", "Alpha", "a2", "a3", "a4", "a5"}, {"40", "Beta", "changed", "b3", "b4", ""}}));
    // The update must complete without any message being collected.
    QCOMPARE(h->takeMessages(), QStringList());
}

void EditorWindowsTest::doubleClickOpensTheEditWindow_data() {
    editWindowShowsTheLastOpenedRow_data();
}

void EditorWindowsTest::doubleClickOpensTheEditWindow() {
    QFETCH(int, kind);
    const Sheet &sheet = sheetOf(kind);
    h->createDatabase();
    // The leading and trailing spaces check that opening by double-click carries the stored texts
    // unchanged.
    addEntry(*h, sheet, 3, {" Padded key ", "x", "y", "z", "w"});
    Orvalis *main = openMainWindow();
    main->TabPanel1->setCurrentIndex(sheet.tab);
    platform::Listbox *list = listOf(main, sheet);

    // Below the last row names no entry: nothing opens.
    const QPoint belowRows(20, list->viewport()->height() - 5);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, belowRows);
    QVERIFY(!openInstance(kind));

    // The centre of row 0's column 1 cell. The single click selects the row before the
    // double-click opens it.
    const QPoint onRow = list->visualRect(list->model()->index(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onRow);
    EntryEditor *editor = openInstance(kind);
    QVERIFY(editor);
    QCOMPARE(fieldTexts(editor), (QStringList{" Padded key ", "x", "y", "z", "w"}));
    QCOMPARE(entryKey(editor), qint64(3));
}

void EditorWindowsTest::generatePassword_data() {
    kinds(true);
}

void EditorWindowsTest::generatePassword() {
    QFETCH(int, kind);
    Orvalis *main = mainWithOneEntryEach();
    auto *editor = qobject_cast<PasswordEditor *>(openThroughToolbar(main, kind, 0));
    QVERIFY(editor);
    const QString before = editor->TextField4->text();
    const QStringList others = {editor->TextField1->text(), editor->TextField2->text(), editor->TextField3->text(),
                                editor->TextField5->text()};
    // 62 characters: 26 upper-case letters, 26 lower-case letters and 10 digits.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890");
    QCOMPARE(PasswordEditor::SuggestionAlphabet, alphabet);

    // 110 presses draw 1650 letters: one of the 62 stays unseen with odds below 62 * (61/62)^1650,
    // about 1.4e-10 per row.
    const int presses = 110;
    QSet<QString> suggestions;
    QSet<QChar> seen;
    for (int press = 0; press < presses; ++press) {
        editor->PushButton3->click();
        const QString suggestion = editor->TextField4->text();
        // Every suggestion is 15 characters, drawn only from the alphabet.
        QCOMPARE(suggestion.size(), 15);
        for (QChar c : suggestion) {
            QVERIFY2(alphabet.contains(c), qPrintable(suggestion));
            seen << c;
        }
        suggestions << suggestion;
    }
    // No suggestion repeats the starting password, and all 110 differ from one another.
    QVERIFY(!suggestions.contains(before));
    QCOMPARE(suggestions.size(), presses);
    // Across the presses every one of the 62 characters turns up at least once.
    QCOMPARE(seen.size(), 62);
    // Generating changes only TextField4.
    QCOMPARE((QStringList{editor->TextField1->text(), editor->TextField2->text(), editor->TextField3->text(),
                          editor->TextField5->text()}),
             others);
}

void EditorWindowsTest::clipboardTick_data() {
    kinds(true);
}

void EditorWindowsTest::clipboardTick() {
    QFETCH(int, kind);
    Orvalis *main = mainWithOneEntryEach();
    auto *editor = qobject_cast<PasswordEditor *>(openThroughToolbar(main, kind, 0));
    QVERIFY(editor);
    // Both images are checked to exist first, so that comparing the well's image with them really
    // tells ticked from unticked.
    QVERIFY(Resources::cbunticked() && Resources::cbticked());
    QCOMPARE(editor->ImageWell1->Image(), Resources::cbunticked());

    platform::SetClipboardText(QStringLiteral("held before"));
    // With an empty password field, a click leaves the clipboard as it was and the box unticked.
    editor->TextField4->clear();
    QTest::mouseClick(editor->ImageWell1, Qt::LeftButton);
    QCOMPARE(platform::ClipboardText(), QStringLiteral("held before"));
    QCOMPARE(editor->ImageWell1->Image(), Resources::cbunticked());

    editor->TextField4->setText(QStringLiteral("first secret"));
    QTest::mouseClick(editor->ImageWell1, Qt::LeftButton);
    QCOMPARE(platform::ClipboardText(), QStringLiteral("first secret"));
    QCOMPARE(editor->ImageWell1->Image(), Resources::cbticked());

    // A newly generated password keeps the tick but is not copied; the clipboard changes only on
    // the next click.
    editor->PushButton3->click();
    const QString second = editor->TextField4->text();
    QCOMPARE(editor->ImageWell1->Image(), Resources::cbticked());
    QCOMPARE(platform::ClipboardText(), QStringLiteral("first secret"));
    QTest::mouseClick(editor->ImageWell1, Qt::LeftButton);
    QCOMPARE(platform::ClipboardText(), second);
    QCOMPARE(editor->ImageWell1->Image(), Resources::cbticked());
    QCOMPARE(editor->ImageWell1_MouseDown(1, 1), false);
}

void EditorWindowsTest::anotherEntryUnticksTheClipboardTick() {
    h->createDatabase();
    addEntry(*h, PasswordSheet, 5, {"Bank", "bank.example", "me", "pw", ""});
    addEntry(*h, PasswordSheet, 6, {"Mail", "mail.example", "me", "mail secret", ""});
    Orvalis *main = openMainWindow();

    // The window opens on key 5, whose password is pw; a click copies pw and ticks the box.
    auto *editor = qobject_cast<PasswordEditor *>(openThroughToolbar(main, EditPasswords, rowOfKey(main->Listbox1, 5)));
    QTest::mouseClick(editor->ImageWell1, Qt::LeftButton);
    QCOMPARE(platform::ClipboardText(), QStringLiteral("pw"));
    QCOMPARE(editor->ImageWell1->Image(), Resources::cbticked());

    // The same window now shows another entry, whose password is not on the clipboard.
    QCOMPARE(openThroughToolbar(main, EditPasswords, rowOfKey(main->Listbox1, 6)), editor);
    QCOMPARE(editor->TextField4->text(), QStringLiteral("mail secret"));
    QCOMPARE(editor->ImageWell1->Image(), Resources::cbunticked());
    // Unticking does not clear the clipboard, which still holds pw.
    QCOMPARE(platform::ClipboardText(), QStringLiteral("pw"));
}

void EditorWindowsTest::dateEntered() {
    h->createDatabase();
    addEntry(*h, PasswordSheet, 1, {"Stored", "s", "u", "p", "stored date text"});
    const QDateTime created(QDate(2026, 12, 14), QTime(10, 5, 30));
    h->setNow(created);
    // The expected text uses the system locale's short format; a non-empty result keeps the
    // comparisons below meaningful.
    const QString createdText = QLocale::system().toString(created, QLocale::ShortFormat);
    QVERIFY(!createdText.isEmpty());
    Orvalis *main = openMainWindow();

    EntryEditor *insert = openThroughToolbar(main, InsertPasswords);
    QCOMPARE(insert->TextField5->text(), createdText);
    // The new entry's date cannot be edited.
    QVERIFY(!insert->TextField5->isEnabled());

    // The stored date replaces the one the window wrote for itself, and can be changed.
    EntryEditor *edit = openThroughToolbar(main, EditPasswords, 0);
    QCOMPARE(edit->TextField5->text(), QStringLiteral("stored date text"));
    QVERIFY(edit->TextField5->isEnabled());
    // Built without an opener, the edit window too holds the date of its creation.
    edit->PushButton2->click();
    // After Close, the fetched instance shows createdText instead of the stored date.
    QCOMPARE(platform::ImplicitInstance<w_edit_tab0>()->TextField5->text(), createdText);

    // A saved new entry keeps the date its window showed.
    insert->TextField1->setText(QStringLiteral("New"));
    insert->PushButton1->click();
    // Key 2 follows the stored key 1. The unset fields are saved as empty strings, and the date
    // column holds createdText.
    QCOMPARE(table(*h, PasswordSheet).last(), (QStringList{"2", "New", "", "", "", createdText}));
}

TESSARY_TEST_MAIN(EditorWindowsTest)
#include "tst_editorwindows.moc"
