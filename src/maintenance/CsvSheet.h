#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The comma-separated text form of a sheet: one line per entry, the fields joined by ",".
// Knows nothing of windows or databases.
namespace CsvSheet {

// A field as written: in double quotes with inner quotes doubled when it holds a comma, a quote,
// CR or LF, or starts with U+FEFF; otherwise exactly as given, blanks included.
QString Field(const QString &text);
// The same, appended to `out`.
void AppendField(QString &out, QStringView text);
// The same in UTF-8, field after field into one buffer.
class FieldWriter {
public:
    // Writes at `to`, which has room for MaxFieldBytes of the text's size; returns the end of what
    // was written.
    char *Write(char *to, QStringView text);
};
constexpr qsizetype MaxFieldBytes(qsizetype units) {
    return 3 * units + 2;
}

// The fields joined by "," and ended by LF.
QString Line(const QStringList &fields);

// Reads records one at a time from a whole file's bytes (UTF-8, with or without a byte-order mark;
// LF or CRLF line ends). A field that starts with a double quote is quoted: it may hold commas,
// doubled quotes and line breaks; a quote that is never closed makes it an ordinary field. Other
// fields run unchanged up to the next comma or line end.
class Reader {
public:
    explicit Reader(const QByteArray &bytes);

    // The next record's fields; false once every record was read. Every input yields at least one
    // record (an empty one for an empty file), and a line end after the last line adds none.
    bool Next(QStringList &fields);

private:
    QString readField(bool &endOfRecord);
    bool atLineEnd(qsizetype at, qsizetype *length) const;

    QString m_text;
    qsizetype m_at = 0;
    bool m_done = false;
};

// Every record of the bytes.
QList<QStringList> Parse(const QByteArray &bytes);

} // namespace CsvSheet
