// The leading-decimal-number reader on any text: it stays inside the text, gives a number (never
// NaN), agrees with a reading of its own rule done another way, and ignores what follows the number.
// The version reader built on it finds a version exactly where it finds a number, and orders any
// two texts consistently.
#include "FuzzCheck.h"
#include "platform/Numbers.h"
#include "platform/Version.h"

#include <QByteArray>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Blanks, an optional sign, digits, and a "." with digits after it; read by Qt's C-locale reader.
double reference(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const auto isDigit = [&](qsizetype at) {
        return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
    };
    const qsizetype intStart = i;
    while (isDigit(i))
        ++i;
    qsizetype end = i;
    if (i < text.size() && text[i] == u'.' && isDigit(i + 1)) {
        i += 2;
        while (isDigit(i))
            ++i;
        end = i;
    }
    if (end == intStart) // no digit at all
        return 0.0;
    QString number = text.mid(start, end - start).toString();
    if (number.startsWith(u'+'))
        number.remove(0, 1);
    if (number.startsWith(u'.') || number.startsWith(QLatin1String("-.")))
        number.insert(number.indexOf(u'.'), u'0');
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (ok)
        return value;
    // Qt refuses a number beyond the double range, where the reader gives infinity, or below its
    // smallest step, where the reader gives zero.
    const bool negative = number.startsWith(u'-');
    const QString whole = number.section(u'.', 0, 0);
    const bool large = whole.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return large ? (negative ? -HUGE_VAL : HUGE_VAL) : (negative ? -0.0 : 0.0);
}

void checkText(QStringView text) {
    const double value = platform::Val(text);
    FUZZ_CHECK(!std::isnan(value));
    FUZZ_CHECK(value == reference(text));
    FUZZ_CHECK(platform::LeadingInteger(text) == platform::TruncateToInt64(value));

    // Nothing after the number changes it.
    const QString extended = text.toString() + QStringLiteral("x9");
    FUZZ_CHECK(platform::Val(extended) == value);

    const QString version = platform::LeadingVersion(text);
    FUZZ_CHECK(version.isEmpty() == (value == 0.0));
    FUZZ_CHECK(version.isEmpty() || platform::Val(version) == value);
    FUZZ_CHECK(platform::LeadingVersion(extended) == version);
    FUZZ_CHECK(platform::CompareVersions(text, extended) == 0);
}

// Two texts in either order, and each against its own version, as a comparison must.
void checkOrder(QStringView a, QStringView b) {
    const int ab = platform::CompareVersions(a, b);
    FUZZ_CHECK(ab >= -1 && ab <= 1);
    FUZZ_CHECK(platform::CompareVersions(b, a) == -ab);
    const QString version = platform::LeadingVersion(a);
    if (!version.isEmpty())
        FUZZ_CHECK(platform::CompareVersions(version, b) == ab);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Read as UTF-16 code units in a buffer of exactly their size, so a read past the end is caught.
    const size_t units = size / 2;
    std::unique_ptr<char16_t[]> utf16(new char16_t[units]);
    std::memcpy(utf16.get(), data, units * 2);
    checkText(QStringView(utf16.get(), qsizetype(units)));

    // And as the UTF-8 text of a file line.
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkText(line);

    // Split at its first line break, the two halves compared as versions.
    const qsizetype split = line.indexOf(u'\n');
    if (split >= 0)
        checkOrder(QStringView(line).left(split), QStringView(line).mid(split + 1));
    return 0;
}
