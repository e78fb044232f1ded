// Runs one user action of the program in a process of its own, so that a fault test can run it as
// another user or kill it half-way. Every question is answered Yes, every file dialog gets the path
// given on the command line; what the user was shown is printed as JSON on standard output.
//
//   faults_actor save | update | delete | deletesheet     on the "My Passwords" sheet
//   faults_actor import <csv file>                         replaces "My Passwords" through the toolbar
//   faults_actor masterpassword <current> <new>            the master-password window's three steps
//   faults_actor login <password>                          start-up, then Login short of memory, then with enough
//   faults_actor lockscreen <password>                     the same at the login window that Lock Screen opens
//   faults_actor changemasterpassword <current> <new> <step>
//                                                          login, then the master-password window, short of memory
//                                                          at the OK of row <step> (1 or 3), then with enough
//   faults_actor start                                     start-up and, when it goes on, the login window
//   faults_actor addressspace                              the bytes of address space it holds before start-up
#include "access/LoginForm.h"
#include "access/w_MasterPassword.h"
#include "app/App.h"
#include "app/Module1.h"
#include "editors/EntryEditor.h"
#include "editors/w_edit_tab0.h"
#include "editors/w_insert_tab0.h"
#include "mainwindow/MainMenuBar.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/Seams.h"
#include "platform/Timer.h"
#include "store/EntriesDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

namespace {

QJsonArray messages;
QJsonArray quits;

QJsonArray texts(EntryEditor *editor) {
    return {editor->TextField1->text(), editor->TextField2->text(), editor->TextField3->text(),
            editor->TextField4->text(), editor->TextField5->text()};
}

Orvalis *mainWindow() {
    Module1::Db = EntriesDatabase::NewDatabaseObject();
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    main->TabPanel1->setCurrentIndex(0);
    return main;
}

double heldBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    return statm.readAll().split(' ').value(0).toDouble() * double(sysconf(_SC_PAGESIZE));
}

// While it lives, the address space has room for a window's own work but not for a verifier's
// 64 MiB. Only the soft limit is lowered, so that it can be lifted again.
class ShortOfMemory {
public:
    ShortOfMemory() {
        getrlimit(RLIMIT_AS, &m_before);
        rlimit tight = m_before;
        tight.rlim_cur = rlim_t(heldBytes()) + 40 * 1024 * 1024;
        if (setrlimit(RLIMIT_AS, &tight) != 0) {
            std::fprintf(stderr, "cannot limit the address space\n");
            std::_Exit(3);
        }
    }
    ~ShortOfMemory() { setrlimit(RLIMIT_AS, &m_before); }
    ShortOfMemory(const ShortOfMemory &) = delete;
    ShortOfMemory &operator=(const ShortOfMemory &) = delete;

private:
    rlimit m_before;
};

QJsonObject loginState(const QPointer<LoginForm> &login) {
    QJsonObject state{{"loginOpen", login && !login->IsClosed()},
                      {"mainOpen", platform::OpenInstance<Orvalis>() != nullptr}};
    if (login) {
        state[QStringLiteral("message")] = login->Label4->Text();
        state[QStringLiteral("loginEnabled")] = login->PushButton1->isEnabled();
        state[QStringLiteral("timerMode")] = int(login->Timer1->RunMode());
        state[QStringLiteral("timerPeriod")] = login->Timer1->Period();
        state[QStringLiteral("field")] = login->TextField2->text();
    }
    return state;
}

QJsonObject masterPasswordState(const QPointer<w_MasterPassword> &window) {
    QJsonObject state{{"windowOpen", window && !window->IsClosed()}};
    if (window) {
        state[QStringLiteral("fields")] =
            QJsonArray{window->TextField1->text(), window->TextField2->text(), window->TextField3->text()};
        state[QStringLiteral("visibleRows")] = int(window->TextField1->isVisible()) +
                                               int(window->TextField2->isVisible()) +
                                               int(window->TextField3->isVisible());
        const QList<QPushButton *> oks = {window->PushButton1, window->PushButton2, window->PushButton4};
        state[QStringLiteral("defaultRow")] = int(oks.indexOf(window->DefaultButton())) + 1;
        state[QStringLiteral("defaultEnabled")] = window->DefaultButton() && window->DefaultButton()->isEnabled();
    }
    return state;
}

QString storedMasterPassword() {
    const auto db = EntriesDatabase::NewDatabaseObject();
    if (!db->Connect())
        return QString();
    const auto records = db->SQLSelect(QStringLiteral("SELECT mainpwd FROM pass"));
    return records && !records->Eof() ? records->Field(QStringLiteral("mainpwd")) : QString();
}

// Start-up and a login at the real login window; the main window, or nullptr.
Orvalis *startAndLogIn(const QString &password) {
    App::Instance()->Event_Open();
    LoginForm *login = platform::ImplicitInstance<LoginForm>();
    login->TextField2->setText(password);
    login->PushButton1->click();
    return platform::OpenInstance<Orvalis>();
}

// Login pressed short of memory, then once more with enough, at the window that is open.
void loginShortOfMemory(QPointer<LoginForm> login, const QString &password, QJsonObject &result) {
    login->TextField2->setText(password);
    {
        const ShortOfMemory limit;
        login->PushButton1->click();
    }
    result[QStringLiteral("shortOfMemory")] = loginState(login);
    login->TextField2->setText(password);
    login->PushButton1->click();
    result[QStringLiteral("enoughMemory")] = loginState(login);
}

// The three steps of the master-password window, the OK of row `shortAt` pressed first short of
// memory and then again with enough; what the user typed is typed again only where it was emptied.
void changeShortOfMemory(const QStringList &args, QJsonObject &result) {
    Orvalis *main = startAndLogIn(args.value(1));
    if (!main)
        return;
    main->_CommandsChangeMasterPassword_Action();
    QPointer<w_MasterPassword> window = platform::OpenInstance<w_MasterPassword>();
    const int shortAt = args.value(3).toInt();
    const auto press = [&](int row, QLineEdit *field, const QString &text, QPushButton *ok) {
        if (!window || window->IsClosed())
            return;
        field->setText(text);
        if (row == shortAt) {
            {
                const ShortOfMemory limit;
                ok->click();
            }
            result[QStringLiteral("shortOfMemory")] = masterPasswordState(window);
            result[QStringLiteral("storedThen")] = storedMasterPassword();
            if (!window || window->IsClosed())
                return;
            if (field->text().isEmpty())
                field->setText(text);
        }
        ok->click();
    };
    press(1, window->TextField1, args.value(1), window->PushButton1);
    press(2, window->TextField2, args.value(2), window->PushButton2);
    press(3, window->TextField3, args.value(2), window->PushButton4);
    result[QStringLiteral("enoughMemory")] = masterPasswordState(window);
}

void fill(EntryEditor *editor) {
    editor->TextField1->setText(QStringLiteral("Typed info"));
    editor->TextField2->setText(QStringLiteral("typed.example"));
    editor->TextField3->setText(QStringLiteral("typed user"));
    editor->TextField4->setText(QStringLiteral("typed password"));
}

int run(const QStringList &args, QJsonObject &result) {
    const QString operation = args.value(0);
    if (operation == u"start") {
        const bool started = App::Instance()->Event_Open();
        result[QStringLiteral("started")] = started;
        result[QStringLiteral("loginOpen")] = started && !platform::ImplicitInstance<LoginForm>()->IsClosed();
        return 0;
    }
    if (operation == u"addressspace") {
        result[QStringLiteral("bytes")] = heldBytes();
        return 0;
    }
    if (operation == u"login") {
        App::Instance()->Event_Open();
        loginShortOfMemory(platform::ImplicitInstance<LoginForm>(), args.value(1), result);
        return 0;
    }
    if (operation == u"lockscreen") {
        Orvalis *main = startAndLogIn(args.value(1));
        if (!main)
            return 2;
        main->_CommandsLockScreen_Action();
        loginShortOfMemory(platform::OpenInstance<LoginForm>(), args.value(1), result);
        return 0;
    }
    if (operation == u"changemasterpassword") {
        changeShortOfMemory(args, result);
        return 0;
    }

    Orvalis *main = mainWindow();
    platform::Listbox *list = main->Listbox1;
    if (operation == u"save") {
        main->MainToolbar1->Click(main->MainToolbar1->InsertButton);
        EntryEditor *editor = platform::OpenInstance<w_insert_tab0>();
        fill(editor);
        editor->PushButton1->click();
        if ((editor = platform::OpenInstance<w_insert_tab0>()))
            result[QStringLiteral("editorTexts")] = texts(editor);
    } else if (operation == u"update") {
        list->SetListIndex(0);
        main->MainToolbar1->Click(main->MainToolbar1->EditButton);
        EntryEditor *editor = platform::OpenInstance<w_edit_tab0>();
        fill(editor);
        editor->PushButton1->click();
        if ((editor = platform::OpenInstance<w_edit_tab0>()))
            result[QStringLiteral("editorTexts")] = texts(editor);
    } else if (operation == u"delete") {
        list->SetListIndex(0);
        main->MainToolbar1->Click(main->MainToolbar1->DeleteButton);
    } else if (operation == u"deletesheet") {
        main->DeleteWholeSheet();
    } else if (operation == u"import") {
        main->MainToolbar1->Click(main->MainToolbar1->ImportCSVButton);
    } else if (operation == u"masterpassword") {
        Module1::MasterPassword = args.value(1);
        auto *window = platform::ImplicitInstance<w_MasterPassword>();
        window->TextField1->setText(args.value(1));
        window->PushButton1->click();
        window->TextField2->setText(args.value(2));
        window->PushButton2->click();
        window->TextField3->setText(args.value(2));
        window->PushButton4->click();
        result[QStringLiteral("windowOpen")] = platform::OpenInstance<w_MasterPassword>() != nullptr;
    } else {
        std::fprintf(stderr, "unknown operation\n");
        return 2;
    }
    result[QStringLiteral("listRows")] = list->ListCount();
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    App app(argc, argv);
    app.SetMenuBar(MainMenuBar::Instance());
    QStringList args = app.arguments();
    args.removeFirst();

    platform::Seams &s = platform::seams();
    s.messageBox = [](const platform::MessageRequest &request) {
        messages.append(request.text);
        return true;
    };
    s.fileDialog = [args](const platform::FileRequest &) -> std::optional<QString> {
        return args.value(1);
    };
    s.quit = [](int code) {
        quits.append(code);
    };
    s.playSound = [](const QString &) {
    };
    s.openUrl = [](const QUrl &) {
        return true;
    };
    s.clipboardText = [] {
        return QString();
    };
    s.setClipboardText = [](const QString &) {
    };

    QJsonObject result;
    const int code = run(args, result);
    result[QStringLiteral("messages")] = messages;
    result[QStringLiteral("quits")] = quits;
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    // Leave at once: closing the windows would write the preferences, which no test asked for.
    std::_Exit(code);
}
