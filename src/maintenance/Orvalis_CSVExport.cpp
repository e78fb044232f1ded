#include "mainwindow/Orvalis.h"

void Orvalis::CSVExport_Tab1() {}

void Orvalis::CSVExport_Tab2() {}
