#include "mainwindow/Orvalis.h"

void Orvalis::ImportList(const QString &, const QString &, platform::Listbox *) {}

void Orvalis::CSVImport_Tab1() {}

void Orvalis::CSVImport_Tab2() {}
