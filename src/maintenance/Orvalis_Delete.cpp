#include "mainwindow/Orvalis.h"

void Orvalis::DeleteRecord() {}

void Orvalis::DeleteWholeSheet() {}
