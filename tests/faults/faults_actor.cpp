// Runs one user action of the program in a process of its own, so that a fault test can run it as
// another user or kill it half-way. Every question is answered Yes, every file dialog gets the path
// given on the command line; what the user was shown is printed as JSON on standard output.
//
//   faults_actor save | update | delete | deletesheet     on the "My Passwords" sheet
//   faults_actor import <csv file>                         replaces "My Passwords" through the toolbar
//   faults_actor masterpassword <current> <new>            the master-password window's three steps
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
#include "platform/Listbox.h"
#include "platform/Seams.h"
#include "store/EntriesDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>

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
        QFile statm(QStringLiteral("/proc/self/statm"));
        statm.open(QIODevice::ReadOnly);
        result[QStringLiteral("bytes")] =
            statm.readAll().split(' ').value(0).toDouble() * double(sysconf(_SC_PAGESIZE));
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
