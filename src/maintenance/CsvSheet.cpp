#include "CsvSheet.h"

#include <cstring>

namespace CsvSheet {

namespace {

// A field that needs quotes or holds characters outside the BMP, in UTF-8.
char *writeQuoted(char *to, QStringView text) {
    QString field;
    AppendField(field, text);
    const QByteArray utf8 = field.toUtf8();
    std::memcpy(to, utf8.constData(), std::size_t(utf8.size()));
    return to + utf8.size();
}

} // namespace

QString Field(const QString &text) {
    QString field;
    AppendField(field, text);
    return field;
}

void AppendField(QString &out, QStringView text) {
    // A leading U+FEFF would open the file as a byte-order mark, which the reader drops.
    bool needsQuotes = text.startsWith(QChar(0xFEFF));
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit <= u',' && (unit == u',' || unit == u'"' || unit == u'\r' || unit == u'\n')) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) {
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

char *WriteField(char *to, QStringView text) {
    // Encoded here as long as the field needs no quotes and holds no surrogates, which is almost
    // always; otherwise the general way.
    char *const start = to;
    if (text.startsWith(QChar(0xFEFF)))
        return writeQuoted(start, text);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            if (unit == u',' || unit == u'"' || unit == u'\r' || unit == u'\n')
                return writeQuoted(start, text);
            *to++ = char(unit);
        } else if (unit < 0x800) {
            *to++ = char(0xC0 | (unit >> 6));
            *to++ = char(0x80 | (unit & 0x3F));
        } else if (!QChar::isSurrogate(unit)) {
            *to++ = char(0xE0 | (unit >> 12));
            *to++ = char(0x80 | ((unit >> 6) & 0x3F));
            *to++ = char(0x80 | (unit & 0x3F));
        } else {
            return writeQuoted(start, text);
        }
    }
    return to;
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
