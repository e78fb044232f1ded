#include "CsvSheet.h"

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
    // Eight units at a time when they are plain ASCII that needs no quotes, by far the most common;
    // a block with anything else goes unit by unit.
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i comma = _mm_set1_epi16(',');
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    for (; end - unit >= 8; unit += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(unit));
        __m128i other = _mm_or_si128(_mm_cmpeq_epi16(units, comma), _mm_cmpeq_epi16(units, quote));
        other = _mm_or_si128(other, _mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128());
        if (_mm_movemask_epi8(other) == 0 && _mm_movemask_epi8(ascii) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_packus_epi16(units, units));
            to += 8;
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            if (!encodeUnit(unit[i], to, doubleQuotes))
                return nullptr;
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

QString Line(const QStringList &fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        AppendField(line, fields[i]);
    }
    line += u'\n';
    return line;
}

Reader::Reader(const QByteArray &bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    m_text = bytes.startsWith(bom) ? QString::fromUtf8(bytes.mid(bom.size())) : QString::fromUtf8(bytes);
}

bool Reader::atLineEnd(qsizetype at, qsizetype *length) const {
    if (at < m_text.size() && m_text[at] == u'\n') {
        *length = 1;
        return true;
    }
    if (at + 1 < m_text.size() && m_text[at] == u'\r' && m_text[at + 1] == u'\n') {
        *length = 2;
        return true;
    }
    return false;
}

QString Reader::readField(bool &endOfRecord) {
    const qsizetype start = m_at;
    QString field;
    qsizetype at = m_at;
    qsizetype lineEnd = 0;

    if (at < m_text.size() && m_text[at] == u'"') {
        // Quoted: runs to the quote that is not doubled.
        qsizetype scan = at + 1;
        bool closed = false;
        while (scan < m_text.size()) {
            const qsizetype quote = m_text.indexOf(u'"', scan);
            if (quote < 0)
                break;
            field += QStringView(m_text).mid(scan, quote - scan);
            if (quote + 1 < m_text.size() && m_text[quote + 1] == u'"') {
                field += u'"';
                scan = quote + 2;
            } else {
                scan = quote + 1;
                closed = true;
                break;
            }
        }
        if (closed) {
            at = scan;
        } else {
            // Never closed: an unquoted text that happens to start with a quote.
            field.clear();
            at = start;
        }
    }

    // Up to the next comma or line end; after a closing quote, whatever stands there is kept too.
    const qsizetype rest = at;
    while (at < m_text.size() && m_text[at] != u',' && !atLineEnd(at, &lineEnd))
        ++at;
    field += QStringView(m_text).mid(rest, at - rest);

    if (at >= m_text.size()) {
        endOfRecord = true;
        m_done = true;
        m_at = at;
    } else if (m_text[at] == u',') {
        endOfRecord = false;
        m_at = at + 1;
    } else {
        endOfRecord = true;
        m_at = at + lineEnd;
        m_done = m_at >= m_text.size(); // a line end after the last line starts no record
    }
    return field;
}

bool Reader::Next(QStringList &fields) {
    fields.clear();
    if (m_done)
        return false;
    bool endOfRecord = false;
    while (!endOfRecord)
        fields << readField(endOfRecord);
    return true;
}

QList<QStringList> Parse(const QByteArray &bytes) {
    QList<QStringList> records;
    Reader reader(bytes);
    QStringList fields;
    while (reader.Next(fields))
        records << fields;
    return records;
}

} // namespace CsvSheet
