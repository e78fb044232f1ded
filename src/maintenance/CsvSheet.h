#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// The fields joined by "," and ended by LF. A lone blank field is quoted, so that its line is not
// taken for a blank one.
QString Line(const QStringList &fields);

// Reads records one at a time from a whole file's bytes: UTF-8, with or without a byte-order mark,
// or Windows-1252 when the bytes are not valid UTF-8; a line ends at LF, CRLF or a lone CR. A field
// that starts with a double quote is quoted: it may hold commas, doubled quotes and line breaks, and
// its closing quote stands before a comma or a line end. A line whose quotes break that rule, or are
// never closed, was not written by a quoting writer: it is read as plain text, split at every comma.
// Other fields run unchanged up to the next comma or line end. Lines of nothing but blanks (spaces
// and tabs) hold no record.
class Reader {
public:
    explicit Reader(const QByteArray &bytes);

    // The next record's fields; false once every record was read. A file of blank lines, or an
    // empty one, has no record.
    bool Next(QStringList &fields);

private:
    bool readQuoted(QStringList &fields);
    void readPlain(QStringList &fields);
    qsizetype lineEndLength(qsizetype at) const;
    bool blankLine();

    QString m_text;
    qsizetype m_at = 0;
};

// The bytes as Windows-1252 text; the five bytes it leaves undefined stand for the C1 controls.
QString FromWindows1252(QByteArrayView bytes);

// Every record of the bytes.
QList<QStringList> Parse(const QByteArray &bytes);

} // namespace CsvSheet
