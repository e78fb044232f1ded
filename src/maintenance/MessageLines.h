#pragma once

#include "platform/System.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// A message of several lines, joined by the platform line ending.
inline QString MessageLines(std::initializer_list<QString> lines) {
    return QStringList(lines).join(QLatin1String(platform::EndOfLine));
}
