#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// The version number a text begins with: its leading decimal number as Val reads it, carried on by
// any further "." parts ("1.10", "2.0.1"), as written. Empty when that leading number is 0 or
// missing, since Val's reading decides what counts as a number at all.
QString LeadingVersion(QStringView text);

// Compares the leading versions of two texts part by part as whole numbers of any length; a missing
// part counts as 0, so "1.2" equals "1.2.0" and "1.10" is newer than "1.9". Below, at or above 0.
int CompareVersions(QStringView a, QStringView b);

} // namespace platform
