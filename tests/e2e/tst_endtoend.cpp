/*
 * Runs one whole user session of the real program in the test's X display by typing and clicking,
 * then checks what the program left behind. It starts no window manager; initTestCase only skips
 * when the display is unusable. The session logs in and dismisses the tips window, adds a password
 * entry and a telephone entry, then renames the telephone entry. It deletes the password entry
 * after first declining, locks and logs in again, and quits from the toolbar. Afterwards it checks
 * both tables, the preferences file, that the clipboard is empty, and that no secret reached the
 * program's output.
 */
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QFile>
#include <QProcess>

using namespace testing;

class EndToEndTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void aWholeSessionThroughKeyboardAndMouse();

private:
    void startProgram();

    QProcess m_program;
};

void EndToEndTest::initTestCase() {
    const QString unavailable = XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
}

void EndToEndTest::startProgram() {
    // No earlier program is ended first, because the single test calls this only once.
    QVERIFY(XDesktop::StartProgram(m_program, h->home()));
}

void EndToEndTest::aWholeSessionThroughKeyboardAndMouse() {
    using namespace XDesktop;
    using namespace XDesktop::MainWindowSpots;
    startProgram();

    // Log in.
    QString login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    Focus(login);
    Type(QStringLiteral("5079"));
    Key(QStringLiteral("Return"));
    const QString main = WaitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!main.isEmpty());
    QString tips = WaitForWindow(QStringLiteral("Tips Of The Day"));
    QVERIFY(!tips.isEmpty());
    Focus(tips);
    Key(QStringLiteral("Return")); // Close is its default button
    QVERIFY(WaitUntilGone(QStringLiteral("Tips Of The Day")));

    // A password entry, its password put on the clipboard with the tick.
    Click(main, New);
    QString editor = WaitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    Focus(editor); // the first field takes the focus
    Type(QStringLiteral("My bank"));
    Key(QStringLiteral("Tab"));
    Type(QStringLiteral("bank.example"));
    Key(QStringLiteral("Tab"));
    Type(QStringLiteral("alice"));
    Key(QStringLiteral("Tab"));
    // The password is typed after three Tabs from the first field, so it fills the fourth field.
    Type(QStringLiteral("s3cret-pw"));
    Click(editor, ClipboardTick);
    // The copy to the clipboard may come after the click, so the value is polled until the
    // timeout.
    QTRY_COMPARE_WITH_TIMEOUT(Clipboard(), QStringLiteral("s3cret-pw"), XDesktop::ProgramAnswersWithinMs);
    Focus(editor);
    Key(QStringLiteral("Return"));
    QVERIFY(WaitUntilGone(QStringLiteral("Data Insert Window")));

    // A telephone entry.
    Click(main, TelephoneTab);
    Click(main, New);
    editor = WaitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    Focus(editor); // the first field takes the focus
    Type(QStringLiteral("Bob"));
    Key(QStringLiteral("Tab"));
    Type(QStringLiteral("1 Main St"));
    Key(QStringLiteral("Tab"));
    Type(QStringLiteral("bob@mail.example"));
    Key(QStringLiteral("Tab"));
    Type(QStringLiteral("0123"));
    Key(QStringLiteral("Return"));
    QVERIFY(WaitUntilGone(QStringLiteral("Data Insert Window")));

    // Edit it: a double-click opens it, the name is replaced.
    Click(main, FirstRow, 2);
    editor = WaitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    Focus(editor); // the first field takes the focus
    // Selecting the whole field first makes "Robert" replace "Bob" instead of being added to it.
    Key(QStringLiteral("ctrl+a"));
    Type(QStringLiteral("Robert"));
    Key(QStringLiteral("Return"));
    QVERIFY(WaitUntilGone(QStringLiteral("Data Insert Window")));

    // Delete the password entry: Return answers the question No, Alt+Y answers Yes.
    Click(main, QPoint(TelephoneTab.x() - 135, TelephoneTab.y()));
    Click(main, FirstRow);
    Click(main, Delete);
    // The confirmation window is found by its title, which is a single space.
    QString question = WaitForWindow(QStringLiteral(" "));
    QVERIFY(!question.isEmpty());
    Focus(question);
    Key(QStringLiteral("Return"));
    QVERIFY(WaitUntilGone(QStringLiteral(" ")));
    Click(main, Delete);
    question = WaitForWindow(QStringLiteral(" "));
    QVERIFY(!question.isEmpty());
    // The program asks again only once it is done with the first answer.
    QCOMPARE(h->query(QStringLiteral("SELECT info1 FROM tessary")).size(), 1);
    Focus(question);
    Key(QStringLiteral("alt+y"));
    // The deletion may land after the key press, so the row count is polled until it reaches 0.
    QTRY_COMPARE_WITH_TIMEOUT(h->query(QStringLiteral("SELECT info1 FROM tessary")).size(), 0,
                              XDesktop::ProgramAnswersWithinMs);

    // Lock: the clipboard is emptied and the login window is back.
    Focus(main);
    Key(QStringLiteral("ctrl+l"));
    login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    // The clipboard must already be empty once the login window is back.
    QCOMPARE(Clipboard(), QString());
    Focus(login);
    Type(QStringLiteral("5079"));
    Key(QStringLiteral("Return"));
    const QString mainAgain = WaitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!mainAgain.isEmpty());
    tips = WaitForWindow(QStringLiteral("Tips Of The Day"));
    QVERIFY(!tips.isEmpty());
    Focus(tips);
    Key(QStringLiteral("Return"));
    QVERIFY(WaitUntilGone(QStringLiteral("Tips Of The Day")));

    // Quit from the toolbar.
    Click(mainAgain, Quit);
    QVERIFY(m_program.waitForFinished(XDesktop::ProgramAnswersWithinMs));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);

    // The password table must be empty, and the telephone row must show the edited name with an
    // empty mobile field, since only four fields were typed.
    QCOMPARE(h->query(QStringLiteral("SELECT c1, info1 FROM tessary")), QList<QStringList>());
    QCOMPARE(h->query(QStringLiteral("SELECT c2, tname1, tadd1, temail1, thomephone1, tmobile1 FROM telephone")),
             (QList<QStringList>{{"1", "Robert", "1 Main St", "bob@mail.example", "0123", ""}}));
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    // The preferences file must hold exactly these bytes after a normal quit.
    QCOMPARE(prefs.readAll(), QByteArray("1\n1101\n634\n13\n"));
    QCOMPARE(Clipboard(), QString());
    // Nothing secret was printed.
    const QByteArray output = m_program.readAllStandardOutput() + m_program.readAllStandardError();
    // On failure, the message prints the whole output so the leak can be seen.
    QVERIFY2(!output.contains("s3cret-pw") && !output.contains("5079"), output.constData());
}

TESSARY_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
