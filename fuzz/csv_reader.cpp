// Any bytes given to the CSV sheet reader (UTF-8 or not): it must end, stay in bounds, find entries
// exactly when a line holds more than blanks, and what it reads must be what the writer gives back
// when those records are written and read again.
#include "FuzzCheck.h"
#include "maintenance/CsvSheet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    CsvSheet::Reader reader(bytes);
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
    QByteArrayView content(bytes);
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    bool blank = true;
    for (const char c : content)
        blank = blank && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    FUZZ_CHECK(records.isEmpty() == blank);
    FUZZ_CHECK(!reader.Next(fields) && fields.isEmpty());
    // Neither decoding makes more UTF-16 units than there are bytes, and quotes only take away.
    FUZZ_CHECK(characters <= qsizetype(size));
    FUZZ_CHECK(CsvSheet::Parse(bytes) == records);

    // Written out and read again, the records are the same.
    QString text;
    for (const QStringList &record : records)
        text += CsvSheet::Line(record);
    FUZZ_CHECK(CsvSheet::Parse(text.toUtf8()) == records);
    return 0;
}
