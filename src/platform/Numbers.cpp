/*
 * Converts between numbers and text without depending on the user's locale. Val copies the leading
 * sign, digits and fraction into an ASCII string and parses that with strtod_l in the C locale.
 * TruncateToInt64 saturates out-of-range values. The Str overloads print whole numbers without a
 * fraction and others with 15 or 7 significant digits.
 */
#include "Numbers.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <string>

namespace platform {

double Val(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    // Only a sign, digits and "." are copied, so strtod never sees an exponent or a hex prefix: "
    // -12.5kg" gives "-12.5".
    std::string ascii;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ascii += char(text[i++].unicode());
    const std::size_t digitsStart = ascii.size();
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ascii += char(text[i++].unicode());
    bool anyDigit = ascii.size() > digitsStart;
    if (i < n && text[i] == u'.') {
        std::string fraction;
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            fraction += char(text[i++].unicode());
        // A "." with no digits after it is dropped, so "7." reads as 7 and "-." as 0.
        if (!fraction.empty()) {
            ascii += '.';
            ascii += fraction;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0.0;
    // The program runs in the user's locale, whose decimal point may be a comma; "." is meant here.
    static const locale_t cNumbers = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return strtod_l(ascii.c_str(), nullptr, cNumbers);
}

qint64 TruncateToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is exact in a double, while qint64's maximum is not, hence ">=" here.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

qint64 LeadingInteger(QStringView text) {
    return TruncateToInt64(Val(text));
}

QString Str(double value) {
    // Whole values below 1e15 print as integers; 1e20 falls through to 'g' and prints as "1e+20".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QString Str(float value) {
    if (value == std::trunc(value) && std::fabs(value) < 1e7f)
        return QString::number(static_cast<qint64>(value));
    return QString::number(double(value), 'g', 7);
}

} // namespace platform
