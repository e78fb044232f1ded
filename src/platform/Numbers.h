#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// The leading decimal number of a text: optional blanks, an optional sign, digits with an optional
// "." fraction. Anything after it is ignored; a text without one reads as 0.
double Val(QStringView text);

// Truncates toward zero; values beyond the 64-bit range saturate, NaN gives 0.
qint64 TruncateToInt64(double value);

// Val followed by TruncateToInt64: the reading every whole-number setting uses.
qint64 LeadingInteger(QStringView text);

// Shortest decimal text of a number as a person writes it: 13 -> "13", 13.5 -> "13.5".
QString Str(double value);

// The same for a single-precision value, without the noise of widening it (1.2f -> "1.2").
QString Str(float value);

} // namespace platform
