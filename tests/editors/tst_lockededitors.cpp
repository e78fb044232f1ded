// Entry windows across Lock Screen: out of sight and out of reach while locked, back as they were
// after the right password, discarded only by Quit; and above the main window while it is open.
#include "EditorFixture.h"

#include "Resources/Resources.h"
#include "access/LoginForm.h"
#include "access/w_MasterPassword.h"
#include "app/Preferences.h"
#include "editors/PasswordEditor.h"
#include "generator/w_PasswordGenerator.h"
#include "platform/ImageWell.h"
#include "platform/Label.h"
#include "platform/MenuBar.h"
#include "platform/Timer.h"
#include "support/TestCase.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

using namespace fixture;

class LockedEditorsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void lockKeepsWhatWasTypedForAfterTheLogin();
    void quitFromTheLoginWindowDiscardsThem();
    void anEntryDeletedAfterTheLoginStillClosesItsEditWindow();
    void dialogWindowsStayAboveTheMainWindow();
    void aFocusHandedToAHiddenEditorKeepsItsPlaceInTheOrder();

private:
    // The login window of a fresh run over a database with one entry (key 5) in each sheet; the main
    // window after the right password.
    Orvalis *logIn() {
        h->createDatabase();
        Preferences::Load();
        Module1::PrefsTipsTicked = 0;
        addEntry(*h, PasswordSheet, 5, {"Bank", "bank.example", "me", "pw", "then"});
        addEntry(*h, TelephoneSheet, 5, {"Ann", "1 Road", "ann@mail.example", "0123", "0789"});
        return enter(platform::ImplicitInstance<LoginForm>(), QStringLiteral("5079"));
    }
    static Orvalis *enter(LoginForm *form, const QString &password) {
        form->TextField2->setText(password);
        form->PushButton1->click();
        return platform::OpenInstance<Orvalis>();
    }
    static void lock(Orvalis *main) { main->MainToolbar1->Click(main->MainToolbar1->LockScreenButton); }
    // The four editors, open on what a user typed into each.
    QList<QPointer<EntryEditor>> openAllFour(Orvalis *main) {
        QList<QPointer<EntryEditor>> editors;
        for (int kind : {InsertPasswords, EditPasswords, InsertTelephones, EditTelephones}) {
            EntryEditor *editor = openThroughToolbar(main, kind, 0);
            setFieldTexts(editor, typedInto(kind));
            editors << editor;
        }
        return editors;
    }
    static QStringList typedInto(int kind) {
        const QString n = QString::number(kind);
        return {"info " + n, "site " + n, "user " + n, "pass " + n, "date " + n};
    }
    static bool reachable(QWidget *window) { return window->isVisible() && !window->isMinimized(); }
};

void LockedEditorsTest::lockKeepsWhatWasTypedForAfterTheLogin() {
    Orvalis *main = logIn();
    QVERIFY(main);
    const QList<QPointer<EntryEditor>> editors = openAllFour(main);
    auto *tick = qobject_cast<PasswordEditor *>(editors[InsertPasswords].data());
    tick->ImageWell1_MouseDown(1, 1);
    QCOMPARE(tick->ImageWell1->Image(), Resources::cbticked());
    main->Commands()->Child(QStringLiteral("CommandsPasswordGenerator"))->Trigger();
    main->Commands()->Child(QStringLiteral("CommandsChangeMasterPassword"))->Trigger();

    lock(main);
    QPointer<LoginForm> form = platform::OpenInstance<LoginForm>();
    QVERIFY(form);
    for (const QPointer<EntryEditor> &editor : editors) {
        QVERIFY(editor && !editor->IsClosed());
        QVERIFY2(!reachable(editor), qPrintable(editor->Label1->text()));
        QVERIFY(!editor->isActiveWindow());
    }
    QCOMPARE(platform::OpenInstance<w_PasswordGenerator>(), nullptr);
    QCOMPARE(platform::OpenInstance<w_MasterPassword>(), nullptr);
    // Only the login window can be seen or reached.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!reachable(window) || window == form, window->metaObject()->className());

    // A wrong password shows nothing of them; the right one brings them back as they were.
    QCOMPARE(enter(form, QStringLiteral("wrong")), nullptr);
    for (const QPointer<EntryEditor> &editor : editors)
        QVERIFY(!reachable(editor));
    QVERIFY(form->Timer1->Fire());
    Orvalis *next = enter(form, QStringLiteral("5079"));
    QVERIFY(next && next != main);
    for (int kind : {InsertPasswords, EditPasswords, InsertTelephones, EditTelephones}) {
        EntryEditor *editor = editors[kind];
        QVERIFY(editor);
        QCOMPARE(openInstance(kind), editor);
        QVERIFY(reachable(editor));
        QStringList expected = typedInto(kind);
        if (kind == InsertPasswords)
            expected[4] = editor->TextField5->text(); // dated by its window, not typed
        QCOMPARE(fieldTexts(editor), expected);
        // Above the new main window, as they were above the old one.
        QCOMPARE(editor->windowHandle()->transientParent(), next->windowHandle());
    }
    QCOMPARE(tick->ImageWell1->Image(), Resources::cbticked());
    QCOMPARE(entryKey(editors[EditPasswords]), qint64(5));
    QCOMPARE(entryKey(editors[EditTelephones]), qint64(5));

    // Their saves reach the new main window's lists and the entries they show.
    for (const QPointer<EntryEditor> &editor : editors)
        editor->PushButton1->click();
    QCOMPARE(h->takeMessages(), QStringList());
    QCOMPARE(table(*h, TelephoneSheet), (QList<QStringList>{{"5", "info 3", "site 3", "user 3", "pass 3", "date 3"},
                                                            {"6", "info 2", "site 2", "user 2", "pass 2", "date 2"}}));
    QCOMPARE(table(*h, PasswordSheet).value(0), (QStringList{"5", "info 1", "site 1", "user 1", "pass 1", "date 1"}));
    QCOMPARE(table(*h, PasswordSheet).value(1).mid(0, 5), (QStringList{"6", "info 0", "site 0", "user 0", "pass 0"}));
    QCOMPARE(next->Listbox1->ListCount(), 2);
    QCOMPARE(next->Listbox2->ListCount(), 2);
}

void LockedEditorsTest::quitFromTheLoginWindowDiscardsThem() {
    Orvalis *main = logIn();
    QVERIFY(main);
    const QList<QPointer<EntryEditor>> editors = openAllFour(main);
    lock(main);
    QFile::remove(h->prefsFile());

    platform::OpenInstance<LoginForm>()->PushButton2->click();
    QCOMPARE(h->quitCodes, QList<int>{0});
    for (const QPointer<EntryEditor> &editor : editors)
        QVERIFY(!editor || editor->IsClosed());
    QCOMPARE(table(*h, PasswordSheet).size(), 1);
    QCOMPARE(table(*h, PasswordSheet).value(0).value(1), QStringLiteral("Bank"));
    QCOMPARE(table(*h, TelephoneSheet).size(), 1);
    QVERIFY(QFile::exists(h->prefsFile()));
}

void LockedEditorsTest::anEntryDeletedAfterTheLoginStillClosesItsEditWindow() {
    Orvalis *main = logIn();
    QVERIFY(main);
    QPointer<EntryEditor> editor = openThroughToolbar(main, EditPasswords, 0);
    editor->TextField1->setText(QStringLiteral("typed before the lock"));
    lock(main);
    Orvalis *next = enter(platform::OpenInstance<LoginForm>(), QStringLiteral("5079"));
    QVERIFY(next && editor && reachable(editor));

    next->Listbox1->SetListIndex(0);
    h->answer(true);
    next->MainToolbar1->Click(next->MainToolbar1->DeleteButton);
    h->takeMessages();
    QVERIFY(!editor || editor->IsClosed());
    QCOMPARE(table(*h, PasswordSheet), QList<QStringList>());
}

void LockedEditorsTest::dialogWindowsStayAboveTheMainWindow() {
    Orvalis *main = logIn();
    QVERIFY(main);
    QList<platform::Window *> dialogs;
    for (const QPointer<EntryEditor> &editor : openAllFour(main))
        dialogs << editor;
    main->Commands()->Child(QStringLiteral("CommandsChangeMasterPassword"))->Trigger();
    dialogs << platform::OpenInstance<w_MasterPassword>();
    for (platform::Window *dialog : dialogs) {
        QVERIFY(dialog->windowHandle());
        QCOMPARE(dialog->windowHandle()->transientParent(), main->windowHandle());
        QCOMPARE(dialog->windowModality(), Qt::NonModal); // the main window stays usable
    }
    // The main window still takes the user's clicks: a second New shows the same editor.
    main->TabPanel1->setCurrentIndex(0);
    main->MainToolbar1->Click(main->MainToolbar1->InsertButton);
    QCOMPARE(openInstance(InsertPasswords), dialogs[InsertPasswords]);
}

// A window manager may hand the focus to an editor whose hiding it has not seen yet, falling back to
// the window that had it before; the order the login gives back is the user's, not that.
void LockedEditorsTest::aFocusHandedToAHiddenEditorKeepsItsPlaceInTheOrder() {
    Orvalis *main = logIn();
    QVERIFY(main);
    const QList<QPointer<EntryEditor>> editors = openAllFour(main);
    const auto activate = [](QWidget *window) {
        QEvent event(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window, &event);
    };
    const qint64 opened = editors[InsertPasswords]->LastFocusedAt();
    activate(editors[InsertPasswords]);
    QVERIFY(editors[InsertPasswords]->LastFocusedAt() > opened);
    for (int kind : {EditTelephones, InsertTelephones, EditPasswords})
        activate(editors[kind]);
    QList<qint64> focusedAt;
    for (const QPointer<EntryEditor> &editor : editors)
        focusedAt << editor->LastFocusedAt();

    lock(main);
    activate(editors[InsertPasswords]);
    for (int kind : {InsertPasswords, EditPasswords, InsertTelephones, EditTelephones})
        QCOMPARE(editors[kind]->LastFocusedAt(), focusedAt[kind]);
}

TESSARY_TEST_MAIN(LockedEditorsTest)
#include "tst_lockededitors.moc"
