#pragma once

#include <QByteArray>
#include <QString>

// Sheet files in the encodings spreadsheets save, built unit by unit.
namespace csvbytes {

enum class Order { Little, Big };

// The text's UTF-16 units, each as two bytes, with U+FEFF first when `mark`.
inline QByteArray utf16(const QString &text, Order order, bool mark = true) {
    QByteArray bytes;
    const auto put = [&](char16_t unit) {
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += order == Order::Little ? low : high;
        bytes += order == Order::Little ? high : low;
    };
    if (mark)
        put(0xFEFF);
    for (const QChar c : text)
        put(c.unicode());
    return bytes;
}

} // namespace csvbytes
