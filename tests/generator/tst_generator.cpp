/*
 * Drives the password generator window as a user would. Each test gets the window through open(),
 * sets the three class boxes and the length field, and presses Generate (PushButton3), Save
 * (PushButton1) or Close (PushButton2). It then reads back the result field, the messages gathered
 * by h->takeMessages(), the clipboard, the notice label and Timer1's period and mode. The length
 * rules form a table: the leading whole number counts, a length with no positive number gives an
 * empty result, and anything above 1024 is refused while the previous result stays.
 */
#include "generator/w_PasswordGenerator.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/MenuBar.h"
#include "platform/Label.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "support/TestCase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

using platform::Timer;

class GeneratorTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void newWindowShowsTheDesign();
    void returnGeneratesTwelveFromAllClasses();
    void lengthIsTheLeadingWholeNumber_data();
    void lengthIsTheLeadingWholeNumber();
    void lengthMessageComesBeforeTheClassMessage_data();
    void lengthMessageComesBeforeTheClassMessage();
    void eachCombinationDrawsFromItsAlphabet_data();
    void eachCombinationDrawsFromItsAlphabet();
    void alphabetsKeepTheirOrder();
    void eachPressReplacesTheWholeResult();
    void saveCopiesWhatTheFieldHolds();
    void saveWithoutPasswordLeavesClipboard();
    void savedNoticeClearsAfterOneShot();
    void reopeningStartsFromTheDesign();
    void menuAndToolbarReachTheOpenWindow();

private:
    // Goes through ImplicitInstance, so while a generator window is open this returns that same
    // window rather than a new one, as newWindowShowsTheDesign checks at its end.
    static w_PasswordGenerator *open() { return platform::ImplicitInstance<w_PasswordGenerator>(); }
    // The argument order matches Alphabet(upper, lower, digits): CheckBox1 is upper case,
    // CheckBox2 lower case and CheckBox3 digits, as eachCombinationDrawsFromItsAlphabet relies on.
    static void tick(w_PasswordGenerator *w, bool upper, bool lower, bool digits) {
        w->CheckBox1->setChecked(upper);
        w->CheckBox2->setChecked(lower);
        w->CheckBox3->setChecked(digits);
    }
};

void GeneratorTest::newWindowShowsTheDesign() {
    w_PasswordGenerator *w = open();
    QCOMPARE(w->windowTitle(), QStringLiteral("Password Generator"));
    QCOMPARE(QSize(w->Width(), w->Height()), QSize(422, 277));
    QVERIFY(w->isVisible());
    QVERIFY(w->CheckBox1->isChecked());
    QVERIFY(w->CheckBox2->isChecked());
    QVERIFY(w->CheckBox3->isChecked());
    QCOMPARE(w->TextField1->text(), QStringLiteral("12"));
    QCOMPARE(w->TextField2->text(), QString());
    QCOMPARE(w->TextField2->echoMode(), QLineEdit::Normal);
    QCOMPARE(w->Label3->Text(), QString());
    QCOMPARE(w->Label3->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(w->DefaultButton(), w->PushButton3);
    QCOMPARE(w->Timer1->Period(), 1000);
    QCOMPARE(w->Timer1->RunMode(), Timer::Mode::Multiple);
    // The class boxes and the length sit in the options group.
    QCOMPARE(w->CheckBox1->parentWidget(), static_cast<QWidget *>(w->GroupBox1));
    QCOMPARE(w->TextField1->parentWidget(), static_cast<QWidget *>(w->GroupBox1));
    // The point is measured against the window's content, so this fails if the group box or its
    // inner layout moves.
    QCOMPARE(w->CheckBox3->mapTo(w->Content(), QPoint(0, 0)), QPoint(38, 128));
    // Asking again while it is open gives the same window.
    QCOMPARE(open(), w);
}

void GeneratorTest::returnGeneratesTwelveFromAllClasses() {
    w_PasswordGenerator *w = open();
    // Return in the length field presses Generate, the default button.
    QTest::keyClick(w->TextField1, Qt::Key_Return);
    const QString password = w->TextField2->text();
    QCOMPARE(password.size(), 12);
    // Characters are checked against Alphabet's own set rather than a hand-written list;
    // alphabetsKeepTheirOrder pins what that set holds.
    const QString all = w_PasswordGenerator::Alphabet(true, true, true);
    for (QChar c : password)
        QVERIFY2(all.contains(c), qPrintable(QString(c)));
    // Default length and classes are valid input, so no message may appear.
    QCOMPARE(h->takeMessages(), QStringList());
}

void GeneratorTest::lengthIsTheLeadingWholeNumber_data() {
    QTest::addColumn<QString>("lengthText");
    QTest::addColumn<int>("expected"); // -1: refused, the previous result stays
    // Traced as the leading whole number: "12.9" gives 12, "7 chars" gives 7, while "-3", "abc"
    // and " " have no positive number and give an empty password with no message.
    QTest::newRow("fraction truncated") << "12.9" << 12;
    QTest::newRow("trailing letters") << "5abc" << 5;
    QTest::newRow("seven chars") << "7 chars" << 7;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("blank") << " " << 0;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("at the cap") << "1024" << 1024;
    QTest::newRow("at the cap with fraction") << "1024.99" << 1024;
    // The cap is inclusive at 1024. The 31-digit and 400-digit rows are too large for any integer
    // type and must still be refused, not read as some other length.
    QTest::newRow("above the cap") << "1025" << -1;
    QTest::newRow("ten to the thirtieth") << QStringLiteral("1") + QString(30, u'0') << -1;
    QTest::newRow("beyond any number") << QString(400, u'9') << -1;
}

void GeneratorTest::lengthIsTheLeadingWholeNumber() {
    QFETCH(QString, lengthText);
    QFETCH(int, expected);
    w_PasswordGenerator *w = open();
    // A known previous result lets a refused length be told apart from one that cleared the field.
    w->TextField2->setText(QStringLiteral("previous"));
    w->TextField1->setText(lengthText);
    w->PushButton3->click();
    // Refused rows expect the cap message and the field untouched; accepted rows expect no message
    // and exactly that many characters, zero included.
    if (expected < 0) {
        QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("The Password Length can be at most 1024.")});
        QCOMPARE(w->TextField2->text(), QStringLiteral("previous"));
    } else {
        QCOMPARE(h->takeMessages(), QStringList());
        QCOMPARE(w->TextField2->text().size(), expected);
    }
}

void GeneratorTest::lengthMessageComesBeforeTheClassMessage_data() {
    QTest::addColumn<QString>("lengthText");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("message");
    const QString lengthMessage = QStringLiteral("You must specify a numeric value\nin the Password Length.");
    QTest::newRow("empty length, nothing ticked") << "" << false << lengthMessage;
    QTest::newRow("empty length, all ticked") << "" << true << lengthMessage;
    QTest::newRow("length, nothing ticked") << "12" << false << "You must tick at least 1 Password Type";
    // With nothing ticked, 5000 shows the class message, not the cap message. So the empty-length
    // check comes first, then the class check, then the cap.
    QTest::newRow("refused length, nothing ticked") << "5000" << false << "You must tick at least 1 Password Type";
}

void GeneratorTest::lengthMessageComesBeforeTheClassMessage() {
    QFETCH(QString, lengthText);
    QFETCH(bool, ticked);
    QFETCH(QString, message);
    w_PasswordGenerator *w = open();
    w->TextField2->setText(QStringLiteral("kept"));
    w->TextField1->setText(lengthText);
    tick(w, ticked, ticked, ticked);
    w->PushButton3->click();
    QCOMPARE(h->takeMessages(), QStringList{message});
    // None of these refusals touches the result field.
    QCOMPARE(w->TextField2->text(), QStringLiteral("kept"));
}

void GeneratorTest::eachCombinationDrawsFromItsAlphabet_data() {
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<QString>("alphabet");
    const QString U = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString L = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QString D = QStringLiteral("1234567890");
    QTest::newRow("upper, lower, digits") << true << true << true << U + L + D;
    QTest::newRow("upper, lower") << true << true << false << U + L;
    QTest::newRow("upper") << true << false << false << U;
    QTest::newRow("upper, digits") << true << false << true << U + D;
    QTest::newRow("lower, digits") << false << true << true << L + D;
    QTest::newRow("lower") << false << true << false << L;
    QTest::newRow("digits") << false << false << true << D;
}

void GeneratorTest::eachCombinationDrawsFromItsAlphabet() {
    QFETCH(bool, upper);
    QFETCH(bool, lower);
    QFETCH(bool, digits);
    QFETCH(QString, alphabet);
    w_PasswordGenerator *w = open();
    tick(w, upper, lower, digits);
    w->TextField1->setText(QStringLiteral("1024"));
    w->PushButton3->click();
    // Characters are gathered over both passwords, so the final count shows every member of the
    // alphabet can be drawn.
    QSet<QChar> seen;
    // Two passwords at the cap, 2048 draws: one of k characters stays unseen with odds below
    // k * ((k-1)/k)^2048, at most 2.2e-13 (k = 62).
    for (int password = 0; password < 2; ++password) {
        if (password > 0)
            w->PushButton3->click();
        const QString drawn = w->TextField2->text();
        QCOMPARE(drawn.size(), 1024);
        for (QChar c : drawn) {
            QVERIFY2(alphabet.contains(c), qPrintable(QStringLiteral("unexpected character ") + c));
            seen.insert(c);
        }
    }
    // Every drawn character lies in the alphabet, and the sizes match, so the drawn set is exactly
    // the alphabet.
    QCOMPARE(seen.size(), alphabet.size());
    QCOMPARE(w_PasswordGenerator::Alphabet(upper, lower, digits), alphabet);

    // A short length after a long one shows that the new result replaces the old one rather than
    // extending it.
    w->TextField1->setText(QStringLiteral("4"));
    w->PushButton3->click();
    QCOMPARE(w->TextField2->text().size(), 4);
}

void GeneratorTest::alphabetsKeepTheirOrder() {
    // Pins the order upper, lower, digits, with the digits running 1 to 9 and then 0; index 61 is
    // the last of 26 + 26 + 10.
    const QString all = w_PasswordGenerator::Alphabet(true, true, true);
    QCOMPARE(all.size(), 62);
    QCOMPARE(all.at(0), u'A');
    QCOMPARE(all.at(25), u'Z');
    QCOMPARE(all.at(26), u'a');
    QCOMPARE(all.at(51), u'z');
    QCOMPARE(all.at(52), u'1');
    QCOMPARE(all.at(60), u'9');
    QCOMPARE(all.at(61), u'0');
    const QString digits = w_PasswordGenerator::Alphabet(false, false, true);
    QCOMPARE(digits.at(0), u'1');
    QCOMPARE(digits.at(9), u'0');
}

void GeneratorTest::eachPressReplacesTheWholeResult() {
    w_PasswordGenerator *w = open();
    // Text typed into the result field does not survive a press: both results are exactly 12 long.
    w->TextField2->setText(QStringLiteral("typed by the user"));
    w->PushButton3->click();
    const QString first = w->TextField2->text();
    QCOMPARE(first.size(), 12);
    w->PushButton3->click();
    const QString second = w->TextField2->text();
    QCOMPARE(second.size(), 12);
    QVERIFY(first != second); // equal with a chance of 62^-12
}

void GeneratorTest::saveCopiesWhatTheFieldHolds() {
    w_PasswordGenerator *w = open();
    w->PushButton3->click();
    // Save copies the field as edited, appended characters included, not the last generated value.
    w->TextField2->setText(w->TextField2->text() + QStringLiteral("!#"));
    const QString typed = w->TextField2->text();
    w->PushButton1->click();
    QCOMPARE(platform::ClipboardText(), typed);
    QCOMPARE(w->Label3->Text(), QStringLiteral("OK saved"));
    QCOMPARE(h->takeMessages(), QStringList());

    w->TextField2->setText(QStringLiteral("just typed"));
    w->PushButton1->click();
    QCOMPARE(platform::ClipboardText(), QStringLiteral("just typed"));
}

void GeneratorTest::saveWithoutPasswordLeavesClipboard() {
    // The clipboard is filled first so that a clipboard left alone can be told apart from one set
    // to empty.
    platform::SetClipboardText(QStringLiteral("what was there"));
    w_PasswordGenerator *w = open();
    w->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("Generate a password first")});
    QCOMPARE(platform::ClipboardText(), QStringLiteral("what was there"));
    // A refused save shows no notice and leaves the timer in its idle one-second repeating mode.
    QCOMPARE(w->Label3->Text(), QString());
    QCOMPARE(w->Timer1->Period(), 1000);
    QCOMPARE(w->Timer1->RunMode(), Timer::Mode::Multiple);
}

void GeneratorTest::savedNoticeClearsAfterOneShot() {
    w_PasswordGenerator *w = open();
    // Before any save the repeating timer clears a label that is already empty.
    QVERIFY(w->Timer1->Fire());
    QCOMPARE(w->Label3->Text(), QString());
    QCOMPARE(w->Timer1->RunMode(), Timer::Mode::Multiple);

    w->PushButton3->click();
    w->PushButton1->click();
    QCOMPARE(w->Label3->Text(), QStringLiteral("OK saved"));
    // Saving switches the timer to a single two-second shot that clears the notice.
    QCOMPARE(w->Timer1->Period(), 2000);
    QCOMPARE(w->Timer1->RunMode(), Timer::Mode::Single);

    QVERIFY(w->Timer1->Fire());
    QCOMPARE(w->Label3->Text(), QString());
    QCOMPARE(w->Timer1->RunMode(), Timer::Mode::Off); // one shot: stopped until the next save

    // A later save starts the single shot again from Off.
    w->PushButton1->click();
    QCOMPARE(w->Label3->Text(), QStringLiteral("OK saved"));
    QCOMPARE(w->Timer1->RunMode(), Timer::Mode::Single);
    QVERIFY(w->Timer1->Fire());
    QCOMPARE(w->Label3->Text(), QString());
}

void GeneratorTest::reopeningStartsFromTheDesign() {
    w_PasswordGenerator *w = open();
    tick(w, false, false, true);
    w->TextField1->setText(QStringLiteral("30"));
    w->PushButton3->click();
    w->PushButton1->click();
    // QPointer shows whether the closed window is really destroyed.
    QPointer<w_PasswordGenerator> old(w);
    w->PushButton2->click();
    QVERIFY(w->IsClosed());
    QVERIFY(!platform::OpenInstance<w_PasswordGenerator>());
    // Close only schedules deletion; delivering the DeferredDelete events carries it out, which
    // nulls old.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);

    // The new window shows the design values, not the 30-long, digits-only state of the closed
    // one.
    w = open();
    QVERIFY(w->CheckBox1->isChecked() && w->CheckBox2->isChecked() && w->CheckBox3->isChecked());
    QCOMPARE(w->TextField1->text(), QStringLiteral("12"));
    QCOMPARE(w->TextField2->text(), QString());
    QCOMPARE(w->Label3->Text(), QString());
    QCOMPARE(w->Timer1->Period(), 1000);
    QCOMPARE(w->Timer1->RunMode(), Timer::Mode::Multiple);
}

void GeneratorTest::menuAndToolbarReachTheOpenWindow() {
    h->createDatabase();
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    // The menu command opens the generator, and OpenInstance then finds it without creating
    // another.
    QVERIFY(main->CommandsPasswordGenerator()->Trigger());
    w_PasswordGenerator *w = platform::OpenInstance<w_PasswordGenerator>();
    QVERIFY(w);
    w->TextField1->setText(QStringLiteral("20"));
    w->PushButton3->click();
    const QString password = w->TextField2->text();

    // Pressing the toolbar button while the window is open keeps that window, with its length and
    // result, instead of opening a fresh one.
    main->MainToolbar1->Click(main->MainToolbar1->PasswordGeneratorButton);
    QCOMPARE(platform::OpenInstance<w_PasswordGenerator>(), w);
    QCOMPARE(w->TextField1->text(), QStringLiteral("20"));
    QCOMPARE(w->TextField2->text(), password);
}

TESSARY_TEST_MAIN(GeneratorTest)
#include "tst_generator.moc"
