/*
 * Drives LoginForm through a test harness `h` that makes the database, records messages, sounds
 * and quits, and answers questions and file dialogs in the order they are queued. The tests cover
 * the form's layout and focus on opening, the three-second lock-out after a wrong password, the
 * default-password hint, and the login that opens Orvalis, plays lock.mp3 and may show the tips.
 * They also cover locking the screen, quitting, centring inside the screen's free area, and the
 * restore offered when the database cannot be opened. The last tests cover very long passwords and
 * the upgrade of an older clear-text password to a verifier.
 */
#include "WindowCount.h"
#include "access/LoginForm.h"
#include "app/Module1.h"
#include "app/Preferences.h"
#include "help/InfoWindow.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>

using Rows = QList<QStringList>;

namespace {

// These are the exact texts the harness records, so each test compares whole messages in the order
// they were shown.
const QString CannotOpen =
    QStringLiteral("The database couldn't be opened or has been moved - Please restore from backup");
const QString RestoreNow = QStringLiteral("Restore a backup now?");
const QString RestoreWarning = QStringLiteral("This will delete the current Tessary database\n\nYou will need to know "
                                              "the password\nfor the restored database...continue?");
const QString Restored = QStringLiteral("Tessary will now exit\nRestart with restored databases password");

} // namespace

class LoginFormTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void opensReadyOnTheCard();
    void wrongPasswordLocksLoginForThreeSeconds_data();
    void wrongPasswordLocksLoginForThreeSeconds();
    void anyNumberOfWrongTriesLeavesTheWindowUsable();
    void hintShowsOnlyForTheDefaultPassword_data();
    void hintShowsOnlyForTheDefaultPassword();
    void correctPasswordOpensTheMainWindowAndTips_data();
    void correctPasswordOpensTheMainWindowAndTips();
    void lockScreenAndLoginAgainLeaveOneOfEach();
    void quitEmptiesClipboardAndWritesPreferences();
    void centresOnTheMainScreenInsideItsFreeArea_data();
    void centresOnTheMainScreenInsideItsFreeArea();
    void unopenableDatabaseIsReportedAndQuits_data();
    void unopenableDatabaseIsReportedAndQuits();
    void restoreIsOfferedWhenTheDatabaseCannotBeOpened_data();
    void restoreIsOfferedWhenTheDatabaseCannotBeOpened();
    void restoreThatPutsNothingInPlaceAsksAgain_data();
    void restoreThatPutsNothingInPlaceAsksAgain();
    void passwordLongerThanThirtyTwoThousandCharactersLogsIn();
    void legacyClearTextPasswordIsUpgradedAfterLogin();

private:
    // Breaks the database the named way (see unopenableDatabaseIsReportedAndQuits_data).
    void breakDatabase(const QString &fault) {
        // A fault is either one of two keywords or an SQL statement that is run as it stands on
        // the database.
        if (fault == QLatin1String("missing")) {
            QVERIFY(QFile::remove(h->databaseFile()));
        } else if (fault == QLatin1String("garbage")) {
            QFile file(h->databaseFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file stays in place under its name, but its bytes are no database.
            file.write(QByteArray(4096, 'x'));
        } else {
            h->exec(fault);
        }
    }
    // A backup on the Desktop, made under the master password "Then" with one entry of its own.
    QString makeBackup() {
        // An entry of its own, together with the master password "Then", sets the backup apart
        // from the live file, which loses both before the function returns.
        h->exec(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, dateentered1) "
                               "VALUES ('From the backup', 'b.example', 'me', 'pw', 'then')"));
        storeMainPassword(PasswordVerifier::Make(QStringLiteral("Then")));
        // The backup is put on the harness's Desktop, where the restore's file dialog is answered
        // from.
        const QString backup = QDir(h->desktop()).filePath(QStringLiteral("TSYBackup-2024-5-6-1230-00.qdb"));
        // QVERIFY returns on failure with a bare return, which a function returning QString cannot
        // hold, so the check runs in a lambda of its own.
        [&] {
            QVERIFY(QFile::copy(h->databaseFile(), backup));
        }();
        h->exec(QStringLiteral("DELETE FROM tessary"));
        // The live file goes back to "5079", the password the other tests log in with.
        storeMainPassword(PasswordVerifier::Make(QStringLiteral("5079")));
        return backup;
    }
    static QByteArray fileBytes(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    void storeMainPassword(const QString &value) {
        // A verifier holds only [A-Za-z0-9$=,+/], so it can stand in the statement's text.
        h->exec(QStringLiteral("UPDATE pass SET mainpwd = '%1' WHERE Code2 = 1").arg(value));
    }
    // This reads the first row's only column, so it needs the pass row to exist.
    QString storedMainPassword() const { return h->query(QStringLiteral("SELECT mainpwd FROM pass"))[0][0]; }
    static QPointer<LoginForm> login() { return platform::ImplicitInstance<LoginForm>(); }
    static void typeAndLogin(QPointer<LoginForm> w, const QString &text) {
        // The field is cleared first, so each try types only its own text.
        w->TextField2->clear();
        QTest::keyClicks(w->TextField2, text);
        w->PushButton1->click();
    }
};

void LoginFormTest::opensReadyOnTheCard() {
    h->createDatabase();
    // The earlier object is kept so the test can show the form sets a new one.
    const auto before = Module1::Db;
    QPointer<LoginForm> w = login();

    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Tessary Login Screen"));
    QCOMPARE(QSize(w->Width(), w->Height()), QSize(827, 476));
    // None of the title bar's buttons is offered.
    QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    // The user cannot close it: only Login and Quit end it.
    QVERIFY(w->Content()->minimumSize() == w->Content()->maximumSize());

    // A fresh database object, and the stored verifier held for the comparisons.
    QVERIFY(Module1::Db && Module1::Db != before);
    QVERIFY(!Module1::Db->IsConnected());
    // What the form keeps for comparing is the stored value itself (a verifier), not any typed
    // text.
    QCOMPARE(Module1::MasterPassword, storedMainPassword());

    QCOMPARE(w->DefaultButton(), w->PushButton1);
    QCOMPARE(w->focusWidget(), w->TextField2);
    QCOMPARE(w->TextField2->echoMode(), QLineEdit::Password);
    QVERIFY(w->TextField2->text().isEmpty());
    QCOMPARE(w->Label3->Text(), QStringLiteral("Master Password:"));
    QCOMPARE(w->Label4->Text(), QString());
    QCOMPARE(w->Label1->Text(), QStringLiteral("Version 1.2"));
    // The design's 10-point hint is the smaller text beside the label, as the design shows it.
    QVERIFY2(QFontInfo(w->Label5->font()).pixelSize() < QFontInfo(w->Label3->font()).pixelSize(),
             qPrintable(QStringLiteral("hint %1 px, label %2 px")
                            .arg(QFontInfo(w->Label5->font()).pixelSize())
                            .arg(QFontInfo(w->Label3->font()).pixelSize())));
    QCOMPARE(w->PushButton1->text(), QStringLiteral("Login"));
    QCOMPARE(w->PushButton2->text(), QStringLiteral("Quit"));
    // Before any wrong try, the timer runs repeating at one second. A wrong try changes both
    // settings.
    QCOMPARE(w->Timer1->Period(), 1000);
    QCOMPARE(w->Timer1->RunMode(), platform::Timer::Mode::Multiple);

    // Keyboard order: Login, the field, Quit.
    QCOMPARE(w->PushButton1->nextInFocusChain(), static_cast<QWidget *>(w->TextField2));
    // Widgets that take no focus, such as the labels, are skipped in the chain.
    QWidget *afterField = w->TextField2->nextInFocusChain();
    while (afterField->focusPolicy() == Qt::NoFocus)
        afterField = afterField->nextInFocusChain();
    QCOMPARE(afterField, static_cast<QWidget *>(w->PushButton2));

    // Every control stands at its place, all of them on the light card of the backdrop.
    const QRect card(468, 132, 344, 330);
    const QList<QPair<QWidget *, QRect>> places = {
        {w->Label3, QRect(498, 200, 121, 20)},     {w->PushButton1, QRect(720, 220, 65, 30)},
        {w->TextField2, QRect(497, 224, 204, 22)}, {w->Label4, QRect(497, 250, 204, 20)},
        {w->PushButton2, QRect(730, 414, 65, 30)}, {w->Label1, QRect(695, 168, 100, 20)},
    };
    for (const auto &[control, place] : places) {
        QCOMPARE(control->geometry(), place);
        QVERIFY(card.contains(place));
    }
    // The hint stands at its design place; only a default password too long for its 76 pixels widens it.
    const int hintText = w->Label5->fontMetrics().horizontalAdvance(w->Label5->text());
    // 76 pixels, less 4 for the label's margins: only a hint that fits has its exact design
    // geometry checked.
    if (hintText + 4 <= 76)
        QCOMPARE(w->Label5->geometry(), QRect(632, 201, 76, 20));
    QCOMPARE(w->Label5->geometry().topLeft(), QPoint(632, 201));
    QVERIFY(w->Label5->width() >= 76);
    QVERIFY(card.contains(w->Label5->geometry()));
    QVERIFY(!w->Label5->geometry().intersects(w->PushButton1->geometry()));
    QVERIFY(!w->Label5->geometry().intersects(w->Label1->geometry()));
    // No text is cut off.
    for (platform::Label *label : {w->Label3, w->Label5, w->Label1})
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));

    // Before the first wrong password the repeating timer changes nothing.
    QVERIFY(w->Timer1->Fire());
    QCOMPARE(w->Label4->Text(), QString());
    QVERIFY(w->PushButton1->isEnabled());
}

void LoginFormTest::wrongPasswordLocksLoginForThreeSeconds_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    // Each stored and typed pair differs only by case, blanks or emptiness, so only an exact,
    // byte-for-byte comparison rejects all of them.
    QTest::newRow("other case") << "Secret"
                                << "secret";
    QTest::newRow("all capitals") << "Secret"
                                  << "SECRET";
    QTest::newRow("trailing blank") << "Secret"
                                    << "Secret ";
    QTest::newRow("leading blank") << "Secret"
                                   << " Secret";
    QTest::newRow("empty") << "Secret"
                           << "";
    // The default password gets no trimming either.
    QTest::newRow("default with blank") << "5079"
                                        << "5079 ";
}

void LoginFormTest::wrongPasswordLocksLoginForThreeSeconds() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    h->createDatabase();
    storeMainPassword(PasswordVerifier::Make(stored));
    QPointer<LoginForm> w = login();

    typeAndLogin(w, typed);
    QCOMPARE(w->Label4->Text(), QStringLiteral("Wrong Password - Try Again?"));
    QVERIFY(!w->PushButton1->isEnabled());
    QVERIFY(w->TextField2->text().isEmpty());
    QCOMPARE(w->focusWidget(), w->TextField2);
    // A wrong password turns the timer into one 3000 ms shot, the three-second lock-out.
    QCOMPARE(w->Timer1->Period(), 3000);
    QCOMPARE(w->Timer1->RunMode(), platform::Timer::Mode::Single);
    QVERIFY(!isClosed(w));
    QCOMPARE(openWindows<Orvalis>(), 0);

    // Locked out: even the right password and Return do nothing.
    QTest::keyClicks(w->TextField2, stored);
    QTest::keyClick(w->TextField2, Qt::Key_Return);
    QVERIFY(!isClosed(w));
    QCOMPARE(openWindows<Orvalis>(), 0);
    // The field still takes keys during the lock-out. Only logging in is held back.
    QCOMPARE(w->TextField2->text(), stored);
    // lock.mp3 plays on a successful login only, so nothing has sounded yet.
    QVERIFY(h->soundsPlayed.isEmpty());

    // The one shot ends the lock-out and stops the timer.
    QVERIFY(w->Timer1->Fire());
    QCOMPARE(w->Label4->Text(), QString());
    QVERIFY(w->PushButton1->isEnabled());
    QCOMPARE(w->Timer1->RunMode(), platform::Timer::Mode::Off);

    // The stored password typed during the lock-out is still in the field, so Return now logs in.
    QTest::keyClick(w->TextField2, Qt::Key_Return);
    QVERIFY(isClosed(w));
    QCOMPARE(openWindows<Orvalis>(), 1);
}

void LoginFormTest::anyNumberOfWrongTriesLeavesTheWindowUsable() {
    h->createDatabase();
    QPointer<LoginForm> w = login();
    // Twelve wrong tries in a row never lengthen the lock-out: one timer shot frees the button
    // each time.
    for (int attempt = 0; attempt < 12; ++attempt) {
        typeAndLogin(w, QStringLiteral("guess %1").arg(attempt));
        QVERIFY(!w->PushButton1->isEnabled());
        QCOMPARE(w->Label4->Text(), QStringLiteral("Wrong Password - Try Again?"));
        QVERIFY(w->Timer1->Fire());
        QVERIFY(w->PushButton1->isEnabled());
    }
    // After all twelve, the default still logs in.
    typeAndLogin(w, QStringLiteral("5079"));
    QVERIFY(isClosed(w));
    QCOMPARE(openWindows<Orvalis>(), 1);
}

void LoginFormTest::hintShowsOnlyForTheDefaultPassword_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("verifier");
    QTest::addColumn<bool>("shown");
    // `verifier` picks a verifier from Make or the password kept as text, as an older file holds
    // it. "5079 " with a blank is not the default, so the comparison behind the hint is exact as
    // well.
    QTest::newRow("default") << "5079" << true << true;
    QTest::newRow("changed") << "Secret" << true << false;
    QTest::newRow("default with a blank") << "5079 " << true << false;
    QTest::newRow("older file, default") << "5079" << false << true;
    QTest::newRow("older file, changed") << "Secret" << false << false;
}

void LoginFormTest::hintShowsOnlyForTheDefaultPassword() {
    QFETCH(QString, stored);
    QFETCH(bool, verifier);
    QFETCH(bool, shown);
    h->createDatabase();
    storeMainPassword(verifier ? PasswordVerifier::Make(stored) : stored);
    QPointer<LoginForm> w = login();
    QCOMPARE(w->Label5->isVisible(), shown);
    // The hint's text is set even when it is hidden.
    QCOMPARE(w->Label5->Text(), QStringLiteral("Default=") + EntriesDatabase::DefaultMasterPassword());
}

void LoginFormTest::correctPasswordOpensTheMainWindowAndTips_data() {
    QTest::addColumn<qint64>("flag");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<bool>("tips");
    QTest::addColumn<bool>("ticked");
    // flag is the tips preference. The rows expect tips for any nonzero value, with the box ticked
    // for 1 and unticked for 2.
    QTest::newRow("tips off") << qint64(0) << false << false << false;
    QTest::newRow("tips on") << qint64(1) << false << true << true;
    QTest::newRow("tips on, by Return") << qint64(1) << true << true << true;
    QTest::newRow("hand-written flag 2") << qint64(2) << false << true << false;
}

void LoginFormTest::correctPasswordOpensTheMainWindowAndTips() {
    QFETCH(qint64, flag);
    QFETCH(bool, byReturn);
    QFETCH(bool, tips);
    QFETCH(bool, ticked);
    h->createDatabase();
    Module1::PrefsTipsTicked = flag;
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    // One entry, so the main window's list shows it has read the rows.
    h->exec(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, dateentered1) "
                           "VALUES ('Bank', 'bank.example', 'me', 'pw', 'today')"));
    QPointer<LoginForm> w = login();

    QTest::keyClicks(w->TextField2, QStringLiteral("5079"));
    if (byReturn)
        QTest::keyClick(w->TextField2, Qt::Key_Return);
    else
        w->PushButton1->click();
    // A second press reaching the closed window opens nothing more.
    if (w)
        w->PushButton1_Action();

    QVERIFY(isClosed(w));
    QCOMPARE(openWindows<LoginForm>(), 0);
    QCOMPARE(openWindows<Orvalis>(), 1);
    QVERIFY(platform::OpenInstance<Orvalis>()->isVisible());
    QCOMPARE(platform::OpenInstance<Orvalis>()->Listbox1->ListCount(), qint64(1));
    // Exactly one sound, the lock sound, for the one login.
    QCOMPARE(h->soundsPlayed.size(), 1);
    QVERIFY(h->soundsPlayed[0].endsWith(QLatin1String("/Resources/lock.mp3")));
    QCOMPARE(openWindows<InfoWindow>(), tips ? 1 : 0);
    if (tips)
        QCOMPARE(platform::OpenInstance<InfoWindow>()->CheckBox1->isChecked(), ticked);
    // Logging in writes nothing and keeps the verifier.
    QCOMPARE(Module1::MasterPassword, storedMainPassword());
}

void LoginFormTest::lockScreenAndLoginAgainLeaveOneOfEach() {
    h->createDatabase();
    QPointer<LoginForm> first = login();
    typeAndLogin(first, QStringLiteral("5079"));
    Orvalis *main = platform::OpenInstance<Orvalis>();
    QVERIFY(main);

    // Locking closes the main window and opens a new login form with an empty field.
    main->_CommandsLockScreen_Action();
    QCOMPARE(openWindows<Orvalis>(), 0);
    QCOMPARE(openWindows<LoginForm>(), 1);
    QPointer<LoginForm> second = platform::OpenInstance<LoginForm>();
    QVERIFY(second != first);
    QVERIFY(second->TextField2->text().isEmpty());

    typeAndLogin(second, QStringLiteral("5079"));
    QCOMPARE(openWindows<LoginForm>(), 0);
    QCOMPARE(openWindows<Orvalis>(), 1);
    // The second login plays the lock sound again.
    QCOMPARE(h->soundsPlayed.size(), 2);
}

void LoginFormTest::quitEmptiesClipboardAndWritesPreferences() {
    h->createDatabase();
    // The preferences are loaded first, and four of them are then set to the values the file must
    // show.
    Preferences::Load();
    Module1::PrefsTipsTicked = 2;
    Module1::PrefsMainWindowWidth = 900;
    Module1::PrefsMainWindowHeight = 500;
    Module1::PrefsListboxSize = QStringLiteral("17");
    platform::SetClipboardText(QStringLiteral("a copied password"));
    QPointer<LoginForm> w = login();

    w->PushButton2->click();
    QCOMPARE(platform::ClipboardText(), QString());
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    // One line each, in this order: tips flag, main window width, height and list size.
    QCOMPARE(prefs.readAll(), QByteArray("2\n900\n500\n17\n"));
    // One quit, with code 0.
    QCOMPARE(h->quitCodes, QList<int>{0});
    QCOMPARE(openWindows<Orvalis>(), 0);
    QVERIFY(h->soundsPlayed.isEmpty());
}

void LoginFormTest::centresOnTheMainScreenInsideItsFreeArea_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("area"); // the screen less the desktop's panels
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");
    const QSize design(827, 476);
    // The rows expect the design size centred with halves dropped. On 1440 × 900 that is (1440 −
    // 827) / 2 = 306 and (900 − 476) / 2 = 212. On 1441 × 901 it is 307 and 212. On the panel row
    // x is (1024 − 827) / 2 = 98.
    QTest::newRow("1440 x 900") << QSize(1440, 900) << QRect(0, 0, 1440, 900) << QPoint(306, 212) << design;
    QTest::newRow("odd sizes") << QSize(1441, 901) << QRect(0, 0, 1441, 901) << QPoint(307, 212) << design;
    QTest::newRow("a panel where it would stand")
        << QSize(1024, 600) << QRect(0, 0, 1024, 540) << QPoint(98, 540 - 476) << design;
    // Narrower than the window: narrowed at its right edge, where the card ends, from the left edge.
    QTest::newRow("800 wide") << QSize(800, 600) << QRect(0, 0, 800, 600) << QPoint(0, 62) << QSize(800, 476);
    // In both directions the window shrinks to the free area and stands at its corner.
    QTest::newRow("smaller both ways") << QSize(640, 400) << QRect(0, 0, 640, 400) << QPoint(0, 0) << QSize(640, 400);
}

void LoginFormTest::centresOnTheMainScreenInsideItsFreeArea() {
    QFETCH(QSize, screen);
    QFETCH(QRect, area);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    h->createDatabase();
    h->setScreenSize(screen);
    platform::seams().screenArea = [area] {
        return area;
    };
    QPointer<LoginForm> w = login();
    // The menu bar's height: how much taller the window is than its content.
    const int menuBar = w->height() - w->Height();
    const QSize frame = w->frameGeometry().size() - w->geometry().size();
    if (size.width() < 827)
        size.setWidth(area.width() - frame.width());
    if (size.height() < 476)
        size.setHeight(area.height() - frame.height() - menuBar);
    if (place.y() == 540 - 476)
        place.setY(area.bottom() + 1 - frame.height() - menuBar - 476);
    QCOMPARE(QSize(w->Width(), w->Height()), size);
    QCOMPARE(QPoint(w->Left(), w->Top()), place);
    // The whole frame, not just the content, stays inside the free area.
    QVERIFY(area.contains(w->frameGeometry()));
    // Where the room allows, every control is there to use, Quit included.
    if (size.width() >= 795 && size.height() >= 444)
        QVERIFY(QRect(QPoint(0, 0), size).contains(w->PushButton2->geometry()));
}

void LoginFormTest::unopenableDatabaseIsReportedAndQuits_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("file missing") << "missing";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("no pass table") << "DROP TABLE pass";
    QTest::newRow("no pass row") << "DELETE FROM pass";
    // An empty master password is a damaged row, never one that "" opens.
    QTest::newRow("empty master password") << "UPDATE pass SET mainpwd = ''";
    QTest::newRow("no master password") << "UPDATE pass SET mainpwd = NULL";
}

void LoginFormTest::unopenableDatabaseIsReportedAndQuits() {
    QFETCH(QString, fault);
    h->createDatabase();
    breakDatabase(fault);
    // The file's bytes are kept so the test can show the login neither rewrites nor makes the
    // file.
    const QByteArray before = fileBytes(h->databaseFile());

    // The "Restore a backup now?" question is answered No.
    h->answer(false);
    QPointer<LoginForm> w = login();
    QCOMPARE(h->takeMessages(), (QStringList{CannotOpen, RestoreNow}));
    QCOMPARE(h->requests.last().kind, platform::MessageKind::YesNo);
    // With No, no file dialog is opened.
    QVERIFY(h->fileRequests.isEmpty());
    QCOMPARE(h->quitCodes, QList<int>{0});
    QVERIFY(isClosed(w));
    QCOMPARE(openWindows<Orvalis>(), 0);
    // The failed open leaves the database object unconnected.
    QVERIFY(!Module1::Db->IsConnected());
    QCOMPARE(fileBytes(h->databaseFile()), before);
}

void LoginFormTest::restoreIsOfferedWhenTheDatabaseCannotBeOpened_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("file missing") << "missing";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("no pass row") << "DELETE FROM pass";
    QTest::newRow("empty master password") << "UPDATE pass SET mainpwd = ''";
}

void LoginFormTest::restoreIsOfferedWhenTheDatabaseCannotBeOpened() {
    QFETCH(QString, fault);
    h->createDatabase();
    // The backup is made before the fault, so it holds a sound copy of the file.
    const QString backup = makeBackup();
    breakDatabase(fault);

    // Answers are used in the order the questions come.
    h->answer(true);   // restore a backup now
    h->choose(backup); // in the restore's own dialog
    h->answer(true);   // and past its warning
    QPointer<LoginForm> w = login();
    QCOMPARE(h->takeMessages(), (QStringList{CannotOpen, RestoreNow, RestoreWarning, Restored}));
    QCOMPARE(h->fileRequests.size(), 1);
    QCOMPARE(h->fileRequests[0].title, QStringLiteral("Select BACKUP .qdb text file to restore"));
    QCOMPARE(h->quitCodes, QList<int>{0}); // the restore's own quit, and no other
    QVERIFY(isClosed(w));
    QCOMPARE(openWindows<Orvalis>(), 0);

    // The next start opens the backup and takes its master password.
    testing::Harness::closeAllWindows();
    QPointer<LoginForm> next = login();
    // The restored file opens with no message.
    QCOMPARE(h->takeMessages(), QStringList());
    // The backup's own password, not "5079", now opens it.
    typeAndLogin(next, QStringLiteral("Then"));
    QVERIFY(isClosed(next));
    QCOMPARE(openWindows<Orvalis>(), 1);
    // The entry comes from the backup: makeBackup left the live file empty.
    QCOMPARE(platform::OpenInstance<Orvalis>()->Listbox1->ListCount(), qint64(1));
}

void LoginFormTest::restoreThatPutsNothingInPlaceAsksAgain_data() {
    QTest::addColumn<QString>("attempt");
    QTest::addColumn<QStringList>("messages"); // between the first question and the second
    // Each row puts nothing in place, and the question is then asked again.
    QTest::newRow("dialog cancelled") << "cancel" << QStringList();
    QTest::newRow("warning answered No") << "no" << QStringList{RestoreWarning};
    // Refused before the warning.
    QTest::newRow("not a backup") << "text file"
                                  << QStringList{QStringLiteral("That file is not a Tessary backup\n\nNothing was "
                                                                "restored - your database is unchanged")};
}

void LoginFormTest::restoreThatPutsNothingInPlaceAsksAgain() {
    QFETCH(QString, attempt);
    QFETCH(QStringList, messages);
    h->createDatabase();
    const QString backup = makeBackup();
    breakDatabase(QStringLiteral("garbage"));

    h->answer(true);
    if (attempt == QLatin1String("cancel")) {
        h->choose(std::nullopt);
    } else if (attempt == QLatin1String("no")) {
        h->choose(backup);
        h->answer(false);
    } else {
        // A .qdb file whose content is only text.
        const QString text = QDir(h->desktop()).filePath(QStringLiteral("notes.qdb"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database\n");
        file.close();
        h->choose(text);
    }
    // Asked again: this time the backup, which goes in place.
    h->answer(true);
    h->choose(backup);
    h->answer(true);
    QPointer<LoginForm> w = login();

    const QStringList expected =
        QStringList{CannotOpen, RestoreNow} + messages + QStringList{RestoreNow, RestoreWarning, Restored};
    QCOMPARE(h->takeMessages(), expected);
    QCOMPARE(h->quitCodes, QList<int>{0});
    QVERIFY(isClosed(w));
    // The backup's entry is now in the live file.
    QCOMPARE(h->query(QStringLiteral("SELECT info1 FROM tessary")), (Rows{{"From the backup"}}));

    // Asked again and answered No: the program ends as it would have at once.
    h->quitCodes.clear();
    breakDatabase(QStringLiteral("garbage"));
    h->answer(true);
    h->choose(std::nullopt);
    h->answer(false);
    testing::Harness::closeAllWindows();
    w = login();
    // The dialog is cancelled and the repeated question answered No. The question shows twice, and
    // the program quits once with code 0.
    QCOMPARE(h->takeMessages(), (QStringList{CannotOpen, RestoreNow, RestoreNow}));
    QCOMPARE(h->quitCodes, QList<int>{0});
    QVERIFY(isClosed(w));
}

void LoginFormTest::passwordLongerThanThirtyTwoThousandCharactersLogsIn() {
    h->createDatabase();
    QString longPassword;
    // 5000 pieces of 7 characters ("0-word ") make 35,000 characters.
    for (int i = 0; i < 5000; ++i)
        longPassword += QStringLiteral("%1-word ").arg(i % 10);
    QVERIFY(longPassword.size() > 32767);
    storeMainPassword(PasswordVerifier::Make(longPassword));
    QPointer<LoginForm> w = login();

    // What a paste of it puts in the field.
    w->TextField2->setText(longPassword);
    // QLineEdit's default maximum length is 32767, so keeping the full size shows the form lifts
    // that limit.
    QCOMPARE(w->TextField2->text().size(), longPassword.size());
    w->PushButton1->click();
    QVERIFY(isClosed(w));
    QCOMPARE(openWindows<Orvalis>(), 1);
}

void LoginFormTest::legacyClearTextPasswordIsUpgradedAfterLogin() {
    h->createDatabase();
    storeMainPassword(QStringLiteral("Tr1cky"));
    QPointer<LoginForm> w = login();
    // A changed password hides the hint, whether it is kept as text or as a verifier.
    QVERIFY(!w->Label5->isVisible());

    // Compared exactly as text; a wrong try changes nothing.
    typeAndLogin(w, QStringLiteral("tr1cky"));
    QVERIFY(!isClosed(w));
    // A failed try leaves the clear text as it was.
    QCOMPARE(storedMainPassword(), QStringLiteral("Tr1cky"));
    // The shot ends the lock-out before the right try.
    QVERIFY(w->Timer1->Fire());

    typeAndLogin(w, QStringLiteral("Tr1cky"));
    QVERIFY(isClosed(w));
    QCOMPARE(openWindows<Orvalis>(), 1);

    // The successful login has replaced the clear text with a verifier that takes only the exact
    // password.
    const QString stored = storedMainPassword();
    QVERIFY(PasswordVerifier::IsVerifier(stored));
    QVERIFY(!stored.contains(QLatin1String("Tr1cky")));
    QCOMPARE(PasswordVerifier::Matches(stored, QStringLiteral("Tr1cky")), PasswordVerifier::Match::Yes);
    QCOMPARE(PasswordVerifier::Matches(stored, QStringLiteral("tr1cky")), PasswordVerifier::Match::No);
    // The form's copy is the verifier too, never the password.
    QVERIFY(!Module1::MasterPassword.contains(QLatin1String("Tr1cky")));

    // The next login reads the verifier and still takes the same password.
    platform::OpenInstance<Orvalis>()->_CommandsLockScreen_Action();
    QPointer<LoginForm> again = platform::OpenInstance<LoginForm>();
    QCOMPARE(Module1::MasterPassword, stored);
    typeAndLogin(again, QStringLiteral("Tr1cky"));
    QVERIFY(isClosed(again));
    // The second login finds a verifier and leaves it unchanged.
    QCOMPARE(storedMainPassword(), stored);
}

TESSARY_TEST_MAIN(LoginFormTest)
#include "tst_loginform.moc"
