#include "mainwindow/Orvalis.h"

void Orvalis::BackupDatabase() {}

void Orvalis::RestoreDatabase() {}
