// Any bytes given to the CSV sheet reader: it must end, stay in bounds, decode them as an
// independent reading of the rules does (so a line that is valid UTF-8 comes back exactly as UTF-8,
// whatever the other lines hold), find entries exactly when the text holds more than blanks, and
// what it reads must be what the writer gives back when those records are written and read again.
#include "FuzzCheck.h"
#include "maintenance/CsvSheet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

void appendCodePoint(QString &text, char32_t point) {
    if (point >= 0x10000) {
        text += QChar(char16_t(0xD800 + ((point - 0x10000) >> 10)));
        text += QChar(char16_t(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else {
        text += QChar(char16_t(point));
    }
}

// UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing beyond U+10FFFF, nothing
// cut off. Nothing when the bytes are not UTF-8.
std::optional<QString> utf8(QByteArrayView bytes) {
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = std::uint8_t(bytes[i]);
        int more;
        char32_t point;
        if (lead < 0x80) {
            more = 0;
            point = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            point = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (bytes.size() - i <= more)
            return std::nullopt;
        for (int k = 1; k <= more; ++k) {
            const std::uint8_t next = std::uint8_t(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            point = point << 6 | (next & 0x3F);
        }
        if ((more == 2 && point < 0x800) || (more == 3 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point <= 0xDFFF))
            return std::nullopt;
        appendCodePoint(text, point);
        i += 1 + more;
    }
    return text;
}

// Pairs of bytes in the given order; nothing for a cut-off unit, a NUL or a surrogate out of pair.
std::optional<QString> utf16(QByteArrayView bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const std::uint8_t first = std::uint8_t(bytes[i]);
        const std::uint8_t second = std::uint8_t(bytes[i + 1]);
        const char16_t unit = char16_t(bigEndian ? first << 8 | second : second << 8 | first);
        text += QChar(unit);
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == 0)
            return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1].unicode() < 0xDC00 || text[i + 1].unicode() > 0xDFFF)
                return std::nullopt;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        }
    }
    return text;
}

// The rules read straight from their statement.
std::optional<QString> expectedText(QByteArrayView bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return utf16(bytes.sliced(2), false);
    if (bytes.startsWith("\xFE\xFF"))
        return utf16(bytes.sliced(2), true);
    if (bytes.contains('\0'))
        return std::nullopt;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return utf8(bytes.sliced(3));
    QString text;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype to = from;
        while (to < bytes.size() && bytes[to] != '\n' && bytes[to] != '\r')
            ++to;
        const QByteArrayView line = bytes.sliced(from, std::min(to + 1, bytes.size()) - from);
        text += utf8(line).value_or(CsvSheet::FromWindows1252(line));
        from += line.size();
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::optional<QString> text = CsvSheet::Decode(bytes);
    FUZZ_CHECK(text == expectedText(bytes));

    CsvSheet::Reader reader(bytes);
    FUZZ_CHECK(reader.Readable() == text.has_value());
    QList<QStringList> records;
    QStringList fields;
    qsizetype characters = 0;
    while (reader.Next(fields)) {
        FUZZ_CHECK(!fields.isEmpty());
        for (const QString &field : fields)
            characters += field.size();
        records << fields;
        // Every record takes at least one byte, so the reader cannot run on.
        FUZZ_CHECK(records.size() <= qsizetype(size));
    }
    FUZZ_CHECK(!reader.Next(fields) && fields.isEmpty());
    const std::optional<QList<QStringList>> parsed = CsvSheet::Parse(bytes);
    if (!text) {
        FUZZ_CHECK(records.isEmpty() && !parsed);
        return 0;
    }
    bool blank = true;
    for (const QChar c : *text)
        blank = blank && (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n');
    FUZZ_CHECK(records.isEmpty() == blank);
    // No decoding makes more UTF-16 units than there are bytes, and quotes only take away.
    FUZZ_CHECK(characters <= qsizetype(size));
    FUZZ_CHECK(parsed == records);

    // Written out and read again, the records are the same.
    QString written;
    for (const QStringList &record : records)
        written += CsvSheet::Line(record);
    FUZZ_CHECK(CsvSheet::Parse(written.toUtf8()) == records);
    return 0;
}
