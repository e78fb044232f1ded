// Any sheet of texts written as a CSV sheet file and read back gives the same texts: the fuzz input
// is decoded into rows of five texts (UTF-8, as entries come out of the database), written the way
// the export writes them and read the way the import reads them. A line of any other bytes put in
// between the written lines (as a program writing Windows-1252 adds one) changes none of them. A
// text holding a NUL is written as a NUL byte, and the reader refuses such a file.
#include "FuzzCheck.h"
#include "maintenance/CsvSheet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);

    // A line of any bytes but quotes (whose fields could run on into the next lines) and line ends,
    // not starting like a byte-order mark since it may come first, and the row it goes before.
    const auto place = input.ConsumeIntegral<std::uint8_t>();
    std::string bytes = input.ConsumeRandomLengthString(256);
    std::erase_if(bytes, [](char c) { return c == '\n' || c == '\r' || c == '\0' || c == '"'; });
    while (!bytes.empty() && std::uint8_t(bytes[0]) >= 0xEF)
        bytes.erase(0, 1);
    const QByteArray line(bytes.data(), qsizetype(bytes.size()));

    // No input, no rows: an empty sheet is written as an empty file, which holds no entries.
    QList<QStringList> rows;
    bool nul = false;
    while (input.remaining_bytes() > 0 && rows.size() < 64) {
        QStringList row;
        for (int field = 0; field < 5; ++field) {
            const std::string text = input.ConsumeRandomLengthString(256);
            row << QString::fromUtf8(text.data(), qsizetype(text.size()));
            nul = nul || row.last().contains(QChar(0));
        }
        rows << row;
    }

    QByteArray sheet;
    for (const QStringList &row : rows)
        sheet += CsvSheet::Line(row).toUtf8();
    const std::optional<QList<QStringList>> read = CsvSheet::Parse(sheet);
    FUZZ_CHECK(read.has_value() == !nul);
    if (nul)
        return 0;
    FUZZ_CHECK(*read == rows);

    // Read on its own, the line is one record or a blank line; put among the rows, it leaves every
    // one of them as it was.
    const std::optional<QList<QStringList>> lineRecords = CsvSheet::Parse(line);
    FUZZ_CHECK(lineRecords && lineRecords->size() <= 1);
    const qsizetype before = place % (rows.size() + 1);
    QByteArray mixed;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (row == before)
            mixed += line + '\n';
        mixed += CsvSheet::Line(rows[row]).toUtf8();
    }
    if (before == rows.size())
        mixed += line + '\n';
    FUZZ_CHECK(CsvSheet::Parse(mixed) == rows.mid(0, before) + *lineRecords + rows.mid(before));
    return 0;
}
