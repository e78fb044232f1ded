#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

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

// The text of a sheet file's bytes. A UTF-8 or UTF-16 (LE or BE) byte-order mark decides the whole
// file. Without one, each line that is valid UTF-8 is read as UTF-8 and only a line that is not as
// Windows-1252; a line here ends after every CR or LF byte, which no multi-byte UTF-8 sequence holds.
// Nothing when the bytes are no text: a NUL byte without a UTF-16 mark, bytes that break the encoding
// their mark names (a unit cut off, a lone surrogate), or a NUL character in UTF-16.
std::optional<QString> Decode(QByteArrayView bytes);

// Reads records one at a time from a whole file's bytes, decoded as above; a line ends at LF, CRLF
// or a lone CR. A field that starts with a double quote is quoted: it may hold commas, doubled quotes
// and line breaks, and its closing quote stands before a comma or a line end. A line whose quotes
// break that rule, or are never closed, was not written by a quoting writer: it is read as plain
// text, split at every comma. Other fields run unchanged up to the next comma or line end. Lines of
// nothing but blanks (spaces and tabs) hold no record.
class Reader {
public:
    explicit Reader(const QByteArray &bytes);

    // False when the bytes are no text; such a reader has no record.
    bool Readable() const { return m_readable; }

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
    bool m_readable = false;
};

// The bytes as Windows-1252 text; the five bytes it leaves undefined stand for the C1 controls.
QString FromWindows1252(QByteArrayView bytes);

// Every record of the bytes; nothing when they are no text.
std::optional<QList<QStringList>> Parse(const QByteArray &bytes);

} // namespace CsvSheet
