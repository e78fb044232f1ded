// Any sheet of texts written as a CSV sheet file and read back gives the same texts: the fuzz input
// is decoded into rows of five texts (UTF-8, as entries come out of the database), written the way
// the export writes them and read the way the import reads them.
#include "FuzzCheck.h"
#include "maintenance/CsvSheet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);

    // No input, no rows: an empty sheet is written as an empty file, which holds no entries.
    QList<QStringList> rows;
    while (input.remaining_bytes() > 0 && rows.size() < 64) {
        QStringList row;
        for (int field = 0; field < 5; ++field) {
            const std::string text = input.ConsumeRandomLengthString(256);
            row << QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        rows << row;
    }

    QString sheet;
    for (const QStringList &row : rows)
        sheet += CsvSheet::Line(row);
    const QList<QStringList> read = CsvSheet::Parse(sheet.toUtf8());
    FUZZ_CHECK(read == rows);
    return 0;
}
