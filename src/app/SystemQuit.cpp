/*
 * Sends a system quit to the open window's own Quit. With neither the main window nor the login
 * window open, it empties the clipboard and quits with code 0.
 */
#include "SystemQuit.h"

#include "access/LoginForm.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/System.h"

void SystemQuit() {
    if (Orvalis *main = platform::OpenInstance<Orvalis>()) {
        main->MainToolbar1_Action(main->MainToolbar1->QuitButton);
    } else if (LoginForm *login = platform::OpenInstance<LoginForm>()) {
        login->PushButton2_Action();
    } else {
        platform::EmptyClipboard();
        platform::Quit(0);
    }
}
