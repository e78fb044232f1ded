#include "CsvSheet.h"

#include <QStringDecoder>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace CsvSheet {

namespace {

// A field is quoted when it holds a comma, a quote or a line break, or starts with U+FEFF, which the
// reader would otherwise take for a byte-order mark.
bool needsQuotes(QStringView text) {
    if (text.startsWith(QChar(0xFEFF)))
        return true;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit <= u',' && (unit == u',' || unit == u'"' || unit == u'\r' || unit == u'\n'))
            return true;
    }
    return false;
}

} // namespace

QString Field(const QString &text) {
    QString field;
    AppendField(field, text);
    return field;
}

void AppendField(QString &out, QStringView text) {
    if (!needsQuotes(text)) {
        out += text;
        return;
    }
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

namespace {

// One unit: false for a surrogate, or, unless quoting, a character that calls for quotes.
inline bool encodeUnit(char16_t u, char *&to, bool doubleQuotes) {
    if (u < 0x80) {
        if (u <= u',' && (u == u',' || u == u'"' || u == u'\r' || u == u'\n')) {
            if (!doubleQuotes)
                return false;
            if (u == u'"')
                *to++ = '"';
        }
        *to++ = char(u);
    } else if (u < 0x800) {
        *to++ = char(0xC0 | (u >> 6));
        *to++ = char(0x80 | (u & 0x3F));
    } else if (!QChar::isSurrogate(u)) {
        *to++ = char(0xE0 | (u >> 12));
        *to++ = char(0x80 | ((u >> 6) & 0x3F));
        *to++ = char(0x80 | (u & 0x3F));
    } else {
        return false;
    }
    return true;
}

// The text in UTF-8, with quotes doubled when `doubleQuotes`; nullptr when a surrogate turns up or,
// unless quoting, a character that calls for quotes.
char *encode(char *to, QStringView text, bool doubleQuotes) {
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
#ifdef __SSE2__
    // Eight units at a time while they are plain ASCII that needs no quotes, by far the most common;
    // only the others go unit by unit.
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i comma = _mm_set1_epi16(',');
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    // One bit a byte, two a unit, set for each unit that is not plain ASCII needing no quotes.
    const auto notPlain = [&](__m128i units) {
        __m128i other = _mm_or_si128(_mm_cmpeq_epi16(units, comma), _mm_cmpeq_epi16(units, quote));
        other = _mm_or_si128(other, _mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128());
        return unsigned(_mm_movemask_epi8(other)) | (~unsigned(_mm_movemask_epi8(ascii)) & 0xFFFFu);
    };
    while (end - unit >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(unit));
        const unsigned other = notPlain(units);
        // The plain units go out as they are (the bytes after them are written over), up to the
        // first other one; from there to the last other one, unit by unit.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_packus_epi16(units, units));
        if (other == 0) {
            to += 8;
            unit += 8;
            continue;
        }
        const int first = __builtin_ctz(other) / 2, last = (31 - __builtin_clz(other)) / 2;
        to += first;
        for (int i = first; i <= last; ++i) {
            if (!encodeUnit(unit[i], to, doubleQuotes))
                return nullptr;
        }
        unit += last + 1;
    }
    // The few units left of a longer text: the last eight, when all are plain, written over the end
    // of what is written already, where the same bytes stand.
    if (unit < end && text.size() >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - 8));
        if (notPlain(units) == 0) {
            const std::ptrdiff_t left = end - unit;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to + left - 8), _mm_packus_epi16(units, units));
            return to + left;
        }
    }
#endif
    for (; unit < end; ++unit) {
        if (!encodeUnit(*unit, to, doubleQuotes))
            return nullptr;
    }
    return to;
}

} // namespace

char *FieldWriter::Write(char *to, QStringView text) {
    if (!text.startsWith(QChar(0xFEFF))) {
        if (char *end = encode(to, text, false))
            return end;
    }
    to[0] = '"';
    if (char *end = encode(to + 1, text, true)) {
        *end++ = '"';
        return end;
    }
    // Surrogates: encoded as every other text of the program is, a lone one included.
    const QByteArray bytes = Field(text.toString()).toUtf8();
    std::memcpy(to, bytes.constData(), std::size_t(bytes.size()));
    return to + bytes.size();
}

namespace {

bool isBlank(QStringView text) {
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace

QString Line(const QStringList &fields) {
    QString line;
    if (fields.size() == 1 && isBlank(fields[0])) {
        line += u'"' + fields[0] + u'"';
    } else {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += u',';
            AppendField(line, fields[i]);
        }
    }
    line += u'\n';
    return line;
}

namespace {

QChar *windows1252(QChar *to, QByteArrayView bytes) {
    static constexpr char16_t High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (const char byte : bytes) {
        const quint8 b = quint8(byte);
        *to++ = QChar(b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t(b));
    }
    return to;
}

// Strict: a sequence cut off at the end is an error too. A mark is a character here: the caller has
// taken the file's own.
constexpr QStringDecoder::Flags StrictUtf8 = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

std::optional<QString> fromUtf16(QByteArrayView bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(text.data());
    const auto *byte = reinterpret_cast<const quint8 *>(bytes.data());
    bool highBefore = false;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char16_t unit = bigEndian ? char16_t(byte[i] << 8 | byte[i + 1]) : char16_t(byte[i + 1] << 8 | byte[i]);
        // No NUL, as in the other encodings, and a surrogate only in its pair.
        if (unit == 0 || QChar::isLowSurrogate(unit) != highBefore)
            return std::nullopt;
        highBefore = QChar::isHighSurrogate(unit);
        *to++ = unit;
    }
    if (highBefore)
        return std::nullopt;
    return text;
}

// Line by line, since a program that writes Windows-1252 may have added to a UTF-8 file: what was
// valid UTF-8 must not be read twice over. CR and LF are never part of a multi-byte sequence, so a
// cut after each splits none, and they are the same characters in both encodings.
QChar *fromLines(QChar *to, QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, StrictUtf8);
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    while (at < end) {
        const char *next = at;
        while (next < end && *next != '\n' && *next != '\r')
            ++next;
        if (next < end)
            ++next;
        const QByteArrayView line(at, next - at);
        utf8.resetState();
        QChar *const decoded = utf8.appendToBuffer(to, line);
        to = utf8.hasError() ? windows1252(to, line) : decoded;
        at = next;
    }
    return to;
}

} // namespace

QString FromWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    windows1252(text.data(), bytes);
    return text;
}

std::optional<QString> Decode(QByteArrayView bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return fromUtf16(bytes.sliced(2), false);
    if (bytes.startsWith("\xFE\xFF"))
        return fromUtf16(bytes.sliced(2), true);
    // Without a UTF-16 mark a NUL byte is a NUL character, which no sheet holds: the file is UTF-16
    // that lost its mark, or no text at all.
    if (!bytes.isEmpty() && std::memchr(bytes.data(), 0, std::size_t(bytes.size())))
        return std::nullopt;
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    if (marked)
        bytes = bytes.sliced(3);
    // Neither encoding gives more units than bytes; the decoder asks for one more.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    QStringDecoder utf8(QStringDecoder::Utf8, StrictUtf8);
    QChar *end = utf8.appendToBuffer(text.data(), bytes);
    if (utf8.hasError()) {
        // A file marked UTF-8 that is not: no line of it can be trusted to be either encoding.
        if (marked)
            return std::nullopt;
        end = fromLines(text.data(), bytes);
    }
    text.truncate(end - text.constData());
    return text;
}

Reader::Reader(const QByteArray &bytes) {
    std::optional<QString> text = Decode(bytes);
    m_readable = text.has_value();
    if (text)
        m_text = std::move(*text);
}

qsizetype Reader::lineEndLength(qsizetype at) const {
    if (at >= m_text.size())
        return 0;
    if (m_text[at] == u'\n')
        return 1;
    if (m_text[at] == u'\r')
        return at + 1 < m_text.size() && m_text[at + 1] == u'\n' ? 2 : 1;
    return 0;
}

// Steps over a line of nothing but blanks, its end included.
bool Reader::blankLine() {
    qsizetype at = m_at;
    while (at < m_text.size() && (m_text[at] == u' ' || m_text[at] == u'\t'))
        ++at;
    if (at < m_text.size() && lineEndLength(at) == 0)
        return false;
    m_at = at + lineEndLength(at);
    return true;
}

// One record that may have quoted fields; false, with nothing consumed, when a quote breaks the rules.
bool Reader::readQuoted(QStringList &fields) {
    const QChar *const text = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype at = m_at;
    for (;;) {
        if (at < size && text[at] == u'"') {
            QString field;
            qsizetype from = at + 1;
            for (;;) {
                const qsizetype quote = m_text.indexOf(u'"', from);
                if (quote < 0)
                    return false;
                field += QStringView(m_text).sliced(from, quote - from);
                if (quote + 1 < size && text[quote + 1] == u'"') {
                    field += u'"';
                    from = quote + 2;
                    continue;
                }
                at = quote + 1;
                break;
            }
            if (at < size && text[at] != u',' && lineEndLength(at) == 0)
                return false;
            fields << field;
        } else {
            const qsizetype from = at;
            while (at < size && text[at] != u',' && text[at] != u'\n' && text[at] != u'\r')
                ++at;
            fields << QStringView(m_text).sliced(from, at - from).toString();
        }
        if (at < size && text[at] == u',') {
            ++at;
            continue;
        }
        m_at = at + lineEndLength(at);
        return true;
    }
}

void Reader::readPlain(QStringList &fields) {
    const QChar *const text = m_text.constData();
    qsizetype from = m_at;
    for (qsizetype at = m_at;; ++at) {
        if (at == m_text.size() || text[at] == u'\n' || text[at] == u'\r') {
            fields << QStringView(m_text).sliced(from, at - from).toString();
            m_at = at + lineEndLength(at);
            return;
        }
        if (text[at] == u',') {
            fields << QStringView(m_text).sliced(from, at - from).toString();
            from = at + 1;
        }
    }
}

bool Reader::Next(QStringList &fields) {
    fields.clear();
    while (m_at < m_text.size() && blankLine()) {
    }
    if (m_at >= m_text.size())
        return false;
    if (!readQuoted(fields)) {
        fields.clear();
        readPlain(fields);
    }
    return true;
}

std::optional<QList<QStringList>> Parse(const QByteArray &bytes) {
    QList<QStringList> records;
    Reader reader(bytes);
    if (!reader.Readable())
        return std::nullopt;
    QStringList fields;
    while (reader.Next(fields))
        records << fields;
    return records;
}

} // namespace CsvSheet
