/*
 * Tests the three-step window that changes the master password, opened from the main window's
 * command after a login. Each test builds a new database, then calls logIn, then
 * changeMasterPassword, in that order. logIn wraps the message-box seam so that each message also
 * records whether the window was still open when it appeared. The tests drive the window with
 * reach and type, check the visible step with checkStep, and read the stored mainpwd column to
 * show whether anything was written. The cases cover a wrong current password, a blank or
 * mismatched new password, Cancel and the close box, a missing database file, failing SQL and very
 * long passwords.
 */
#include "WindowCount.h"
#include "access/LoginForm.h"
#include "access/w_MasterPassword.h"
#include "app/Module1.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Label.h"
#include "platform/Timer.h"
#include "platform/System.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

// Each private slot runs as one test, and a slot named with the _data suffix supplies the table of
// rows that its partner fetches with QFETCH.
class MasterPasswordTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void opensAtStepOne();
    void openingAgainShowsTheSameWindow();
    void currentPasswordIsComparedExactly_data();
    void currentPasswordIsComparedExactly();
    void blankNewPasswordKeepsStepTwo();
    void passwordOfSpacesIsStoredAsTyped();
    void mismatchedConfirmationChangesNothing_data();
    void mismatchedConfirmationChangesNothing();
    void cancelAndCloseBoxWriteNothing_data();
    void cancelAndCloseBoxWriteNothing();
    void changeTakesEffectAtOnce();
    void noConnectionKeepsStepThree();
    void passwordLongerThanThirtyTwoThousandCharactersIsKeptWhole();
    void databaseErrorIsShownAndNothingChanges_data();
    void databaseErrorIsShownAndNothingChanges();

private:
    // Whether the window was still open when each message appeared.
    QList<bool> openAtMessage;

    // Puts value into the SQL text without escaping, so a value must not contain a single quote;
    // it writes only the row whose Code2 is 1.
    void storeMainPassword(const QString &value) {
        h->exec(QStringLiteral("UPDATE pass SET mainpwd = '%1' WHERE Code2 = 1").arg(value));
    }
    // Reads the first column of the first row, so the pass table must exist and hold at least one
    // row when this is called.
    QString storedMainPassword() const { return h->query(QStringLiteral("SELECT mainpwd FROM pass"))[0][0]; }

    // A run of the program: the database, a login with the given password, the main window.
    void logIn(const QString &password) {
        // Starts the record empty so each test's comparisons see only its own messages.
        openAtMessage.clear();
        // The previous seam is captured and still answers every request, so the wrapper only adds
        // a record and never changes the reply.
        const auto answer = platform::seams().messageBox;
        platform::seams().messageBox = [this, answer](const platform::MessageRequest &request) {
            // True means a w_MasterPassword was open at that moment, which separates messages
            // shown before the window closes from messages shown after it.
            openAtMessage << (platform::OpenInstance<w_MasterPassword>() != nullptr);
            return answer(request);
        };
        // A fresh run has no login form open yet, so this takes the implicit instance;
        // lockAndLogIn instead looks up the form that the lock command opened.
        QPointer<LoginForm> login = platform::ImplicitInstance<LoginForm>();
        login->TextField2->setText(password);
        login->PushButton1->click();
        // A failing QVERIFY returns only from this helper, so the calling test goes on after a
        // failed login.
        QVERIFY(isClosed(login));
    }
    // accepted says whether the form is expected to close, that is, whether the password unlocks
    // the screen.
    void lockAndLogIn(const QString &password, bool accepted) {
        platform::OpenInstance<Orvalis>()->_CommandsLockScreen_Action();
        QPointer<LoginForm> login = platform::OpenInstance<LoginForm>();
        QVERIFY(login);
        login->TextField2->setText(password);
        login->PushButton1->click();
        QCOMPARE(isClosed(login), accepted);
    }
    // Returns null if the command opened no window; while one is already open it returns that same
    // instance.
    static QPointer<w_MasterPassword> changeMasterPassword() {
        platform::OpenInstance<Orvalis>()->_CommandsChangeMasterPassword_Action();
        return platform::OpenInstance<w_MasterPassword>();
    }
    // Clearing first makes the field hold only text, and keyClicks sends real key events, unlike
    // the setText used for pasted text.
    static void type(QLineEdit *field, const QString &text) {
        field->clear();
        QTest::keyClicks(field, text);
    }
    // Drives the window from step 1 to the given step.
    static void reach(w_MasterPassword *w, int step, const QString &current, const QString &fresh) {
        // Step 1 needs no input. For example, reach(w, 2, "5079", QString()) types and submits
        // only row 1, because fresh is used only when step is 3.
        if (step >= 2) {
            type(w->TextField1, current);
            w->PushButton1->click();
        }
        if (step >= 3) {
            type(w->TextField2, fresh);
            w->PushButton2->click();
        }
    }
    static void checkStep(QPointer<w_MasterPassword> w, int step);
};

// Checks one step's layout: the step's rows are shown, the rows already passed are disabled, the
// default button is the step's OK and focus is on that step's field.
void MasterPasswordTest::checkStep(QPointer<w_MasterPassword> w, int step) {
    QVERIFY(!isClosed(w));
    QVERIFY(w->Label4->isVisible());
    // rows[row - 1] holds the label, field, OK and Cancel of that row, in that order.
    const QList<QWidget *> rows[3] = {{w->Label1, w->TextField1, w->PushButton1, w->PushButton3},
                                      {w->Label2, w->TextField2, w->PushButton2, w->PushButton5},
                                      {w->Label3, w->TextField3, w->PushButton4, w->PushButton6}};
    for (int row = 1; row <= 3; ++row) {
        for (QWidget *control : rows[row - 1]) {
            // At step 2, rows 1 and 2 are visible and row 3 is hidden.
            QCOMPARE(control->isVisible(), row <= step);
            // A passed row is disabled, except that row 2's Cancel stays usable at step 3.
            const bool enabled = row >= step || control == w->PushButton5;
            // At step 3, row 1 is disabled, row 2 is disabled except PushButton5, and row 3 is
            // enabled; at step 1 every row is enabled, even the hidden ones.
            QCOMPARE(control->isEnabled(), enabled);
        }
    }
    QPushButton *const defaults[3] = {w->PushButton1, w->PushButton2, w->PushButton4};
    // Because each step's OK is the default button, the tests that press Return in a field submit
    // that row.
    QCOMPARE(w->DefaultButton(), defaults[step - 1]);
    // Focus is checked only after an OK has moved the window on, so step 1 is not checked.
    if (step == 2)
        QCOMPARE(w->focusWidget(), w->TextField2);
    if (step == 3)
        QCOMPARE(w->focusWidget(), w->TextField3);
}

void MasterPasswordTest::opensAtStepOne() {
    h->createDatabase();
    logIn(QStringLiteral("5079"));
    QPointer<w_MasterPassword> w = changeMasterPassword();
    QVERIFY(w);

    QCOMPARE(w->windowTitle(), QStringLiteral("Master Password Window"));
    // The fixed design size is 679 by 144, and the window must be a plain dialog with only a close
    // box.
    QCOMPARE(QSize(w->Width(), w->Height()), QSize(679, 144));
    QCOMPARE(w->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(w->Content()->palette().color(QPalette::Window), QColor(0x46, 0x46, 0x46));

    QCOMPARE(w->Label4->Text(), QStringLiteral("MASTER PASSWORD SCREEN"));
    QVERIFY(w->Label4->font().bold() && w->Label4->font().underline());
    // The design's 16 points are pixels, as in the editors: the heading stands whole in its 20-pixel box.
    QVERIFY2(w->Label4->fontMetrics().height() <= w->Label4->height(),
             qPrintable(QString::number(w->Label4->fontMetrics().height())));
    QCOMPARE(w->Label1->Text(), QStringLiteral("Please type current Master Password:"));
    QCOMPARE(w->Label2->Text(), QStringLiteral("Please type NEW Master Password:"));
    QCOMPARE(w->Label3->Text(), QStringLiteral("Please type NEW Master Password:"));
    for (platform::Label *label : {w->Label1, w->Label2, w->Label3, w->Label4}) {
        QVERIFY(label->font().bold());
        QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
        // Each label's text must fit its own width in the label's font, so that no text is
        // clipped.
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
    }
    for (QLineEdit *field : {w->TextField1, w->TextField2, w->TextField3}) {
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(field->text().isEmpty());
    }
    for (QPushButton *ok : {w->PushButton1, w->PushButton2, w->PushButton4})
        QCOMPARE(ok->text(), QStringLiteral("OK"));
    for (QPushButton *cancel : {w->PushButton3, w->PushButton5, w->PushButton6})
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    checkStep(w, 1);
}

// Reopening while the window is open must return the same window, keep its step and half-typed
// text, and leave only one such window.
void MasterPasswordTest::openingAgainShowsTheSameWindow() {
    h->createDatabase();
    logIn(QStringLiteral("5079"));
    QPointer<w_MasterPassword> w = changeMasterPassword();
    reach(w, 2, QStringLiteral("5079"), QString());
    type(w->TextField2, QStringLiteral("half typed"));

    QCOMPARE(changeMasterPassword(), w);
    checkStep(w, 2);
    QCOMPARE(w->TextField2->text(), QStringLiteral("half typed"));
    QCOMPARE(openWindows<w_MasterPassword>(), 1);
}

// verifier chooses whether the stored value is made by PasswordVerifier::Make or left as plain
// text; right says whether typed should pass row 1.
void MasterPasswordTest::currentPasswordIsComparedExactly_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("verifier");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::newRow("right") << "Secret" << true << "Secret" << true;
    QTest::newRow("other case") << "Secret" << true << "secret" << false;
    QTest::newRow("trailing blank") << "Secret" << true << "Secret " << false;
    QTest::newRow("empty field") << "Secret" << true << "" << false;
    QTest::newRow("older file, right") << "Secret" << false << "Secret" << true;
}

void MasterPasswordTest::currentPasswordIsComparedExactly() {
    QFETCH(QString, stored);
    QFETCH(bool, verifier);
    QFETCH(QString, typed);
    QFETCH(bool, right);
    h->createDatabase();
    storeMainPassword(verifier ? PasswordVerifier::Make(stored) : stored);
    // Logging in with stored itself makes the login succeed whichever form is stored.
    logIn(stored);
    const QString before = storedMainPassword();
    QPointer<w_MasterPassword> w = changeMasterPassword();

    type(w->TextField1, typed);
    // Return activates the default PushButton1, just as a click would.
    QTest::keyClick(w->TextField1, Qt::Key_Return);
    if (right) {
        checkStep(w, 2);
        QVERIFY(h->takeMessages().isEmpty());
    } else {
        // A wrong password shows one message while the window is still open, and then the window
        // closes.
        QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("You entered the wrong password")});
        QCOMPARE(openAtMessage, QList<bool>{true});
        QVERIFY(isClosed(w));
    }
    // Checking the current password never writes, whether or not it is right.
    QCOMPARE(storedMainPassword(), before);
}

void MasterPasswordTest::blankNewPasswordKeepsStepTwo() {
    h->createDatabase();
    logIn(QStringLiteral("5079"));
    QPointer<w_MasterPassword> w = changeMasterPassword();
    reach(w, 2, QStringLiteral("5079"), QString());

    // TextField2 is still empty because reach ignores fresh below step 3.
    QTest::keyClick(w->TextField2, Qt::Key_Return);
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("NEW Master Password cannot be blank")});
    checkStep(w, 2);
    // The blank-password message keeps what row 1 holds, so the user can go on without retyping
    // it.
    QCOMPARE(w->TextField1->text(), QStringLiteral("5079"));

    // The window goes on from there.
    type(w->TextField2, QStringLiteral("Next"));
    w->PushButton2->click();
    checkStep(w, 3);
}

// Spaces do not count as blank: the stored verifier matches exactly three spaces and rejects two
// spaces or an empty string.
void MasterPasswordTest::passwordOfSpacesIsStoredAsTyped() {
    h->createDatabase();
    logIn(QStringLiteral("5079"));
    QPointer<w_MasterPassword> w = changeMasterPassword();
    reach(w, 3, QStringLiteral("5079"), QStringLiteral("   "));
    checkStep(w, 3);
    type(w->TextField3, QStringLiteral("   "));
    QTest::keyClick(w->TextField3, Qt::Key_Return);

    QCOMPARE(h->takeMessages(),
             QStringList{QStringLiteral("OK...Master Password changed.\nOn next login use your new password")});
    const QString stored = storedMainPassword();
    QVERIFY(PasswordVerifier::IsVerifier(stored));
    QCOMPARE(PasswordVerifier::Matches(stored, QStringLiteral("   ")), PasswordVerifier::Match::Yes);
    QCOMPARE(PasswordVerifier::Matches(stored, QStringLiteral("  ")), PasswordVerifier::Match::No);
    QCOMPARE(PasswordVerifier::Matches(stored, QString()), PasswordVerifier::Match::No);
}

void MasterPasswordTest::mismatchedConfirmationChangesNothing_data() {
    QTest::addColumn<QString>("confirmation");
    // Each row differs from NewPass only by case, by a trailing blank, or by being empty.
    QTest::newRow("other case") << "newpass";
    QTest::newRow("trailing blank") << "NewPass ";
    QTest::newRow("empty") << "";
}

void MasterPasswordTest::mismatchedConfirmationChangesNothing() {
    QFETCH(QString, confirmation);
    h->createDatabase();
    logIn(QStringLiteral("5079"));
    const QString before = storedMainPassword();
    QPointer<w_MasterPassword> w = changeMasterPassword();
    reach(w, 3, QStringLiteral("5079"), QStringLiteral("NewPass"));
    type(w->TextField3, confirmation);
    w->PushButton4->click();

    QCOMPARE(h->takeMessages(),
             QStringList{QStringLiteral("Passwords did not match....\nMaster Password has not changed")});
    // The mismatch message appears while the window is open, then the window closes without a
    // write.
    QCOMPARE(openAtMessage, QList<bool>{true});
    QVERIFY(isClosed(w));
    QCOMPARE(storedMainPassword(), before);
}

void MasterPasswordTest::cancelAndCloseBoxWriteNothing_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("button"); // 0: the close box
    // button 3, 5 and 6 stand for PushButton3, PushButton5 and PushButton6; the step 3, row 2 row
    // covers the Cancel that stays enabled at step 3.
    QTest::newRow("step 1, Cancel") << 1 << 3;
    QTest::newRow("step 1, close box") << 1 << 0;
    QTest::newRow("step 2, Cancel") << 2 << 5;
    QTest::newRow("step 3, row 2 Cancel") << 3 << 5;
    QTest::newRow("step 3, row 3 Cancel") << 3 << 6;
    QTest::newRow("step 3, close box") << 3 << 0;
}

void MasterPasswordTest::cancelAndCloseBoxWriteNothing() {
    QFETCH(int, step);
    QFETCH(int, button);
    h->createDatabase();
    logIn(QStringLiteral("5079"));
    const QString before = storedMainPassword();
    QPointer<w_MasterPassword> w = changeMasterPassword();
    reach(w, step, QStringLiteral("5079"), QStringLiteral("NewPass"));
    // The confirmation is filled even where row 3 is hidden, so every cancel path is tried with a
    // complete new password typed.
    type(w->TextField3, QStringLiteral("NewPass"));

    if (button == 0)
        w->close();
    else
        (button == 3 ? w->PushButton3 : button == 5 ? w->PushButton5 : w->PushButton6)->click();

    QVERIFY(isClosed(w));
    QVERIFY(h->takeMessages().isEmpty());
    QCOMPARE(storedMainPassword(), before);

    // The next opening starts over.
    QPointer<w_MasterPassword> fresh = changeMasterPassword();
    // After a cancel the old instance is gone, and the next opening builds a new window at step 1.
    QVERIFY(fresh != w);
    checkStep(fresh, 1);
    QVERIFY(fresh->TextField1->text().isEmpty());
}

void MasterPasswordTest::changeTakesEffectAtOnce() {
    h->createDatabase();
    logIn(QStringLiteral("5079"));

    QPointer<w_MasterPassword> w = changeMasterPassword();
    reach(w, 3, QStringLiteral("5079"), QStringLiteral("Second"));
    type(w->TextField3, QStringLiteral("Second"));
    QTest::keyClick(w->TextField3, Qt::Key_Return);
    QCOMPARE(h->takeMessages(),
             QStringList{QStringLiteral("OK...Master Password changed.\nOn next login use your new password")});
    // Unlike the failure messages, the success message appears only after the window has closed.
    QCOMPARE(openAtMessage, QList<bool>{false});
    QVERIFY(isClosed(w));
    QCOMPARE(PasswordVerifier::Matches(storedMainPassword(), QStringLiteral("Second")), PasswordVerifier::Match::Yes);
    // The in-memory MasterPassword takes the stored verifier string at once, so later checks in
    // the same run use the new password.
    QCOMPARE(Module1::MasterPassword, storedMainPassword());

    // In the same run the previous password no longer counts; the new one does.
    w = changeMasterPassword();
    type(w->TextField1, QStringLiteral("5079"));
    w->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("You entered the wrong password")});
    QVERIFY(isClosed(w));

    w = changeMasterPassword();
    reach(w, 3, QStringLiteral("Second"), QStringLiteral("Third"));
    type(w->TextField3, QStringLiteral("Third"));
    w->PushButton4->click();
    QCOMPARE(h->takeMessages(),
             QStringList{QStringLiteral("OK...Master Password changed.\nOn next login use your new password")});

    // And so does the next lock.
    platform::OpenInstance<Orvalis>()->_CommandsLockScreen_Action();
    QPointer<LoginForm> login = platform::OpenInstance<LoginForm>();
    QVERIFY(login);
    // Each earlier password is refused and the form stays open; Timer1 must fire before the next
    // attempt is made.
    for (const QString &old : {QStringLiteral("5079"), QStringLiteral("Second")}) {
        login->TextField2->setText(old);
        login->PushButton1->click();
        QVERIFY(!isClosed(login));
        QVERIFY(login->Timer1->Fire());
    }
    login->TextField2->setText(QStringLiteral("Third"));
    login->PushButton1->click();
    QVERIFY(isClosed(login));
    // Unlocking must not open a second main window.
    QCOMPARE(openWindows<Orvalis>(), 1);
}

void MasterPasswordTest::noConnectionKeepsStepThree() {
    h->createDatabase();
    logIn(QStringLiteral("5079"));
    const QString before = storedMainPassword();
    QPointer<w_MasterPassword> w = changeMasterPassword();
    reach(w, 3, QStringLiteral("5079"), QStringLiteral("NewPass"));
    type(w->TextField3, QStringLiteral("NewPass"));

    // Moving the database file aside makes the write fail to open the database.
    const QString away = h->databaseFile() + QStringLiteral(".away");
    QVERIFY(QFile::rename(h->databaseFile(), away));
    w->PushButton4->click();
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("The database couldn't be opened - nothing was changed")});
    QCOMPARE(openAtMessage, QList<bool>{true});
    // On this failure the window stays at step 3 with both new-password fields kept, so OK can
    // simply be pressed again.
    checkStep(w, 3);
    QCOMPARE(w->TextField2->text(), QStringLiteral("NewPass"));
    QCOMPARE(w->TextField3->text(), QStringLiteral("NewPass"));
    QCOMPARE(Module1::MasterPassword, before);

    // Pressing OK again tries again.
    QVERIFY(QFile::rename(away, h->databaseFile()));
    // The failed attempt wrote nothing to the file once it is restored.
    QCOMPARE(storedMainPassword(), before);
    w->PushButton4->click();
    QCOMPARE(h->takeMessages(),
             QStringList{QStringLiteral("OK...Master Password changed.\nOn next login use your new password")});
    QVERIFY(isClosed(w));
    QCOMPARE(PasswordVerifier::Matches(storedMainPassword(), QStringLiteral("NewPass")), PasswordVerifier::Match::Yes);
}

void MasterPasswordTest::passwordLongerThanThirtyTwoThousandCharactersIsKeptWhole() {
    h->createDatabase();
    logIn(QStringLiteral("5079"));
    QString longPassword;
    // Each piece such as "3-word " is 7 characters, so 5000 pieces make 35000 characters, which is
    // above 32767.
    for (int i = 0; i < 5000; ++i)
        longPassword += QStringLiteral("%1-word ").arg(i % 10);
    QVERIFY(longPassword.size() > 32767);

    // What pasting it into each field puts there.
    QPointer<w_MasterPassword> w = changeMasterPassword();
    reach(w, 2, QStringLiteral("5079"), QString());
    // setText stands for pasting; sending 35000 key clicks through type would be needless.
    w->TextField2->setText(longPassword);
    w->PushButton2->click();
    w->TextField3->setText(longPassword);
    w->PushButton4->click();
    QCOMPARE(h->takeMessages(),
             QStringList{QStringLiteral("OK...Master Password changed.\nOn next login use your new password")});
    QCOMPARE(PasswordVerifier::Matches(storedMainPassword(), longPassword), PasswordVerifier::Match::Yes);
    // A prefix of 32767 characters must not match, which shows the whole string was hashed and not
    // cut at that length.
    QCOMPARE(PasswordVerifier::Matches(storedMainPassword(), longPassword.left(32767)), PasswordVerifier::Match::No);

    // Row 1 takes it whole as well.
    w = changeMasterPassword();
    // Row 1 must also compare the whole long string against the stored verifier and let the window
    // go on to step 2.
    w->TextField1->setText(longPassword);
    w->PushButton1->click();
    QVERIFY(h->takeMessages().isEmpty());
    checkStep(w, 2);
}

void MasterPasswordTest::databaseErrorIsShownAndNothingChanges_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // The trigger aborts every update of pass with its own message; the second row drops the
    // table, and the expected message is the error the database returns.
    QTest::newRow("update refused") << "CREATE TRIGGER refuse BEFORE UPDATE ON pass "
                                       "BEGIN SELECT RAISE(ABORT, 'the pass row is read-only'); END"
                                    << "the pass row is read-only";
    QTest::newRow("pass table gone") << "DROP TABLE pass"
                                     << "no such table: pass";
}

void MasterPasswordTest::databaseErrorIsShownAndNothingChanges() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    h->createDatabase();
    logIn(QStringLiteral("5079"));
    const QString before = storedMainPassword();
    QPointer<w_MasterPassword> w = changeMasterPassword();
    reach(w, 3, QStringLiteral("5079"), QStringLiteral("NewPass"));
    type(w->TextField3, QStringLiteral("NewPass"));

    // The fault is applied after the current password was checked at step 1, so only the final
    // write can fail.
    h->exec(fault);
    w->PushButton4->click();
    QCOMPARE(h->takeMessages(), QStringList{message});
    QCOMPARE(openAtMessage, QList<bool>{true});
    QVERIFY(isClosed(w));
    // After a failed write the shared connection is left closed.
    QVERIFY(!Module1::Db->IsConnected());

    // Only the trigger case still has a pass row to read, and there the old password must still
    // unlock the screen.
    if (fault.startsWith(QLatin1String("CREATE TRIGGER"))) {
        QCOMPARE(storedMainPassword(), before);
        lockAndLogIn(QStringLiteral("5079"), true);
    }
}

TESSARY_TEST_MAIN(MasterPasswordTest)
#include "tst_masterpassword.moc"
