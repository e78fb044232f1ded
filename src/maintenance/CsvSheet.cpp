#include "CsvSheet.h"

namespace CsvSheet {

QString Field(const QString &text) {
    // A leading U+FEFF would open the file as a byte-order mark, which the reader drops.
    const bool needsQuotes = text.contains(u',') || text.contains(u'"') || text.contains(u'\r') ||
                             text.contains(u'\n') || text.startsWith(QChar(0xFEFF));
    if (!needsQuotes)
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString Line(const QStringList &fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        line += Field(fields[i]);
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
