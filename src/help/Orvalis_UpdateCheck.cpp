#include "mainwindow/Orvalis.h"

bool Orvalis::_CommandsCheckForNewVersion_Action() {
    return false;
}
