#include "Version.h"

#include "Numbers.h"

#include <QList>

namespace platform {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

struct Parts {
    qsizetype start = 0; // where the version's text begins and ends
    qsizetype end = 0;
    bool negative = false;
    QList<QStringView> parts; // digits only, leading zeros dropped; "" is 0
};

QStringView withoutLeadingZeros(QStringView digits) {
    while (!digits.isEmpty() && digits.front() == u'0')
        digits = digits.sliced(1);
    return digits;
}

// Scans as Val does: blanks, an optional sign, digits, then "." parts as long as digits follow.
Parts scan(QStringView text) {
    Parts v;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    v.start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        v.negative = text[i++] == u'-';
    qsizetype from = i;
    while (i < n && isDigit(text[i]))
        ++i;
    v.parts << withoutLeadingZeros(text.sliced(from, i - from));
    v.end = i;
    while (i + 1 < n && text[i] == u'.' && isDigit(text[i + 1])) {
        from = ++i;
        while (i < n && isDigit(text[i]))
            ++i;
        v.parts << withoutLeadingZeros(text.sliced(from, i - from));
        v.end = i;
    }
    return v;
}

// Whole numbers of any length: a longer one is larger, equal lengths compare digit by digit.
int compareWhole(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int compareMagnitudes(const Parts &a, const Parts &b) {
    for (qsizetype i = 0; i < qMax(a.parts.size(), b.parts.size()); ++i) {
        const int c = compareWhole(i < a.parts.size() ? a.parts[i] : QStringView(),
                                   i < b.parts.size() ? b.parts[i] : QStringView());
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

bool isZero(const Parts &v) {
    for (QStringView part : v.parts) {
        if (!part.isEmpty())
            return false;
    }
    return true;
}

} // namespace

QString LeadingVersion(QStringView text) {
    if (Val(text) == 0.0)
        return QString();
    const Parts v = scan(text);
    return text.sliced(v.start, v.end - v.start).toString();
}

int CompareVersions(QStringView a, QStringView b) {
    const Parts x = scan(a);
    const Parts y = scan(b);
    // A sign has no business in a version, but it orders as it would on a number.
    const bool xNegative = x.negative && !isZero(x);
    const bool yNegative = y.negative && !isZero(y);
    if (xNegative != yNegative)
        return xNegative ? -1 : 1;
    const int magnitude = compareMagnitudes(x, y);
    return xNegative ? -magnitude : magnitude;
}

} // namespace platform
