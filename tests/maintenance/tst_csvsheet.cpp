/*
 * Checks CsvSheet in both directions: how single fields and whole lines are written, and how raw
 * bytes are decoded and split into records. Each data-driven slot pairs a `_data` method, which
 * fills a QTest table, with a test method that fetches one row at a time. writesFieldsInUtf8_data
 * reuses every row of writesFields_data and adds its own. Reading goes through parsed, which maps
 * a refused input to the Refused marker so that a refusal compares like any list of records. The
 * last test writes random sheets with CsvSheet::Line and checks that parsing their UTF-8 gives the
 * same records back.
 */
#include "CsvBytes.h"
#include "maintenance/CsvSheet.h"
#include "support/TestCase.h"

#include <QRandomGenerator>

using Records = QList<QStringList>;
// Lets QTest data columns and QFETCH carry Records values.
Q_DECLARE_METATYPE(Records)

using csvbytes::Order;
using csvbytes::utf16;

namespace {

// What the reader gives for bytes that are no text.
const Records Refused = {{QStringLiteral("<refused>")}};

// Parse returns an optional; value_or turns an empty one into Refused, so every test compares one
// list whether or not the bytes were taken.
Records parsed(const QByteArray &bytes) {
    return CsvSheet::Parse(bytes).value_or(Refused);
}

} // namespace

// QTest runs each private slot, and a slot with a `_data` partner runs once for each row that
// partner adds.
class CsvSheetTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void writesFields_data();
    void writesFields();
    void writesFieldsInUtf8_data();
    void writesFieldsInUtf8();
    void readsRecords_data();
    void readsRecords();
    void decodesBytes_data();
    void decodesBytes();
    void everyWrittenSheetReadsBack();
};

// A text is wrapped in double quotes only when it holds a comma, a double quote, CR or LF, and
// each quote inside it is doubled; blanks, single quotes and non-ASCII letters leave it bare. For
// example a lone quote character becomes four: the opening quote, the doubled quote and the
// closing quote.
void CsvSheetTest::writesFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks kept") << "  a b  "
                                 << "  a b  ";
    QTest::newRow("single quote") << "it's"
                                  << "it's";
    QTest::newRow("non-ASCII") << "Zoë Ørsted"
                               << "Zoë Ørsted";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("double quote") << "say \"hi\""
                                  << "\"say \"\"hi\"\"\"";
    QTest::newRow("only a quote") << "\""
                                  << "\"\"\"\"";
    QTest::newRow("LF") << "a\nb"
                        << "\"a\nb\"";
    QTest::newRow("CR") << "a\rb"
                        << "\"a\rb\"";
    QTest::newRow("blanks around a comma") << " a , b "
                                           << "\" a , b \"";
}

void CsvSheetTest::writesFields() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(CsvSheet::Field(text), written);
}

// Calling writesFields_data first sets up the columns and its rows, so the rows below extend the
// same table. They probe multi-byte UTF-8, surrogates, and texts long enough to be handled in
// blocks, with the special character placed inside a block, at its edge or after it.
void CsvSheetTest::writesFieldsInUtf8_data() {
    writesFields_data();
    QTest::newRow("two and three bytes") << "é € 日本"
                                         << "é € 日本";
    QTest::newRow("outside the BMP") << "emoji 🙂"
                                     << "emoji 🙂";
    // An unpaired surrogate must come out exactly as QString::toUtf8 encodes it, because the
    // expected bytes are written.toUtf8().
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QString(QChar(0xD800));
    QTest::newRow("quoted, not ASCII") << "日本,\"€\""
                                       << "\"日本,\"\"€\"\"\"";
    // Longer texts go eight units at a time, and their last few over the end of those before.
    QTest::newRow("eight plain") << "abcdefgh"
                                 << "abcdefgh";
    // Eleven units: one block of eight, then three left over.
    QTest::newRow("plain, a block and a few") << "abcdefghijk"
                                              << "abcdefghijk";
    // The é sits at index 4, inside the first block; the 21 units leave five over after two
    // blocks.
    QTest::newRow("not ASCII inside a block, plain after") << "abcdéfghijklmnopqrstu"
                                                           << "abcdéfghijklmnopqrstu";
    // The € signs are at indexes 0 and 7, the first and last units of the first block; 17 units
    // leave one over.
    QTest::newRow("not ASCII first and last in a block") << "€bcdefg€ijklmnopq"
                                                         << "€bcdefg€ijklmnopq";
    QTest::newRow("not ASCII in the last few") << "abcdefghijklmnoé"
                                               << "abcdefghijklmnoé";
    QTest::newRow("comma after a block") << "abcdefghij,klmnopqr"
                                         << "\"abcdefghij,klmnopqr\"";
    QTest::newRow("quote in the last few") << "abcdefghijklm\"n"
                                           << "\"abcdefghijklm\"\"n\"";
    // Seven letters come first, so the emoji's two UTF-16 units fall at indexes 7 and 8, on either
    // side of the block boundary.
    QTest::newRow("pair across blocks") << "abcdefg🙂hijklmnop"
                                        << "abcdefg🙂hijklmnop";
    QTest::newRow("lone surrogate after a block")
        << QStringLiteral("abcdefghij") + QChar(0xDC00) + "kl" << QStringLiteral("abcdefghij") + QChar(0xDC00) + "kl";
}

// The same bytes as the field's text in UTF-8, within the room promised.
void CsvSheetTest::writesFieldsInUtf8() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    // The buffer is exactly MaxFieldBytes long, counted from the text's UTF-16 length, and it is
    // pre-filled with a marker byte. Write returns one past the last byte it wrote, so only the
    // bytes it produced are compared with the Qt UTF-8 encoding of the expected field.
    QByteArray buffer(CsvSheet::MaxFieldBytes(text.size()), '\xAA');
    CsvSheet::FieldWriter writer;
    const char *end = writer.Write(buffer.data(), text);
    QCOMPARE(QByteArray(buffer.constData(), end - buffer.constData()), written.toUtf8());
}

// CR, LF and CRLF each end a line. A line that is empty or holds only spaces and tabs gives no
// record, while a line with a comma or a quoted field does, even when every field is empty. A
// field counts as quoted only when its first byte is a double quote. When a quote anywhere on a
// line breaks the rules, that whole line is split at commas as plain text.
void CsvSheetTest::readsRecords_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("records");
    QTest::newRow("five fields") << QByteArray("a,b,c,d,e\n") << Records{{"a", "b", "c", "d", "e"}};
    QTest::newRow("no line end after the last line") << QByteArray("a,b\nc,d") << Records{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CRLF") << QByteArray("a,b\r\nc,d\r\n") << Records{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR alone ends a line") << QByteArray("a,b\rc,d\r") << Records{{"a", "b"}, {"c", "d"}};
    // CR ends "a", CRLF then ends an empty line, LF ends "b", the next CR ends another empty line,
    // and "c" runs to the end. The two blank lines drop out, leaving three records.
    QTest::newRow("CR, CRLF and LF mixed") << QByteArray("a\r\r\nb\n\rc") << Records{{"a"}, {"b"}, {"c"}};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "a,b\n")
                                     << Records{{"a", "b"}};
    // Only the first three bytes count as the mark; the second copy stays in the text as U+FEFF at
    // the start of the field.
    QTest::newRow("a second byte-order mark is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                    "a\n")
                                                      << Records{{QString(QChar(0xFEFF)) + u'a'}};
    QTest::newRow("blanks kept") << QByteArray(" a , b \n") << Records{{" a ", " b "}};
    QTest::newRow("trailing comma") << QByteArray("a,\n") << Records{{"a", ""}};
    // A line of only commas is not blank, so it gives five empty fields, one more than the number
    // of commas.
    QTest::newRow("only commas: an entry of empty fields") << QByteArray(",,,,\n") << Records{{"", "", "", "", ""}};

    // Blank lines hold no entry.
    QTest::newRow("empty file") << QByteArray() << Records{};
    QTest::newRow("only a line end") << QByteArray("\n") << Records{};
    QTest::newRow("blank lines between and around") << QByteArray("\n\na\n\r\n\rb\n\n") << Records{{"a"}, {"b"}};
    QTest::newRow("lines of spaces and tabs") << QByteArray("  \n\t\na\n \t ") << Records{{"a"}};
    QTest::newRow("blank lines inside a quoted field stay")
        << QByteArray("\"a\n\n \n\",b\n") << Records{{"a\n\n \n", "b"}};
    QTest::newRow("a quoted blank is an entry") << QByteArray("\" \"\n\"\"\n") << Records{{" "}, {""}};

    // Quoted fields.
    QTest::newRow("quoted comma") << QByteArray("\"a,b\",c\n") << Records{{"a,b", "c"}};
    QTest::newRow("quoted line breaks") << QByteArray("\"x\ny\",\"p\r\nq\",\"r\rs\"\nnext\n")
                                        << Records{{"x\ny", "p\r\nq", "r\rs"}, {"next"}};
    QTest::newRow("doubled quotes") << QByteArray("\"say \"\"hi\"\"\"\n") << Records{{"say \"hi\""}};
    QTest::newRow("empty quoted field") << QByteArray("\"\",x\n") << Records{{"", "x"}};
    QTest::newRow("quoted at the very end") << QByteArray("a,\"b,c\"") << Records{{"a", "b,c"}};
    QTest::newRow("quotes inside an unquoted field")
        << QByteArray("it\"s,5\" disk\n") << Records{{"it\"s", "5\" disk"}};
    QTest::newRow("quote after blanks is text") << QByteArray(" \"a\",b\n") << Records{{" \"a\"", "b"}};

    // A quote that breaks the rules: the whole line is plain text, the next line a record of its own.
    QTest::newRow("quote never closed") << QByteArray("\"abc,def\nghi\n") << Records{{"\"abc", "def"}, {"ghi"}};
    QTest::newRow("text after the closing quote") << QByteArray("\"ab\"cd,e\n") << Records{{"\"ab\"cd", "e"}};
    QTest::newRow("blank after the closing quote") << QByteArray("\"a\" ,b\n") << Records{{"\"a\" ", "b"}};
    // The bad quote in the third field makes the whole line plain text, so even the well-formed
    // first field splits at its comma and keeps its quotes: four fields, not three.
    QTest::newRow("good quotes before a bad one on the line")
        << QByteArray("\"a,b\",\"c\"d,e\n") << Records{{"\"a", "b\"", "\"c\"d", "e"}};
    // The open quote in the fourth field would otherwise swallow the next line. Because that quote
    // is never closed properly, each line is read on its own and the stray quotes stay inside
    // their fields.
    QTest::newRow("stray quote of an old unquoted file")
        << QByteArray("Mail,mail.example,bob,\"x7!k,1/1/20\nBank,bank.example,al,pa\"ss,2/1/20\nShop,s,c,d,3/1/20\n")
        << Records{{"Mail", "mail.example", "bob", "\"x7!k", "1/1/20"},
                   {"Bank", "bank.example", "al", "pa\"ss", "2/1/20"},
                   {"Shop", "s", "c", "d", "3/1/20"}};
}

void CsvSheetTest::readsRecords() {
    QFETCH(QByteArray, bytes);
    QFETCH(Records, records);
    QCOMPARE(parsed(bytes), records);
}

// Without a mark the encoding is chosen line by line, so a field quoted over two lines can mix
// both encodings. A UTF-8 mark turns any line that is not UTF-8 into a refusal. A UTF-16 mark in
// either byte order makes the whole file UTF-16, which is refused when it is cut inside a unit or
// holds an unpaired surrogate or a NUL.
void CsvSheetTest::decodesBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("records");

    // Without a byte-order mark, each line that is valid UTF-8 is UTF-8, any other Windows-1252.
    QTest::newRow("UTF-8") << QByteArray("Zo\xC3\xAB,\xC3\x98rsted,\xE2\x82\xAC\n") << Records{{"Zoë", "Ørsted", "€"}};
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9,Ma\xF1"
                                                "ana,\x80uro,\x93q\x94,\xDF\n")
                                  << Records{{"Café", "Mañana", "€uro", "“q”", "ß"}};
    QTest::newRow("UTF-8 with one line in Windows-1252")
        << QByteArray("p\xC3\xA4ssw\xC3\xB6rd\xE2\x82\xAC,\xF0\x9F\x99\x82\nM\xFCller1\nZo\xC3\xAB\n")
        << Records{{"pässwörd€", "🙂"}, {"Müller1"}, {"Zoë"}};
    QTest::newRow("UTF-8 spoilt by one byte")
        << QByteArray("Zo\xC3\xAB,x\n\xE9t\xE9\n") << Records{{"Zoë", "x"}, {"été"}};
    QTest::newRow("a UTF-8 field over lines next to a Windows-1252 line")
        << QByteArray("\"p\xC3\xA4ss\nw\xC3\xB6rd\xE2\x82\xAC\",x\nM\xFCller,\xE9t\xE9\n")
        << Records{{"päss\nwörd€", "x"}, {"Müller", "été"}};
    // The quoted field spans two lines and each is decoded on its own: the first as UTF-8, the
    // second as Windows-1252. The CRLF inside the quotes stays in the text.
    QTest::newRow("a field whose second line is Windows-1252")
        << QByteArray("\"Zo\xC3\xAB\r\nM\xFCller\",x\r\n\xE2\x82\xAC\r\n") << Records{{"Zoë\r\nMüller", "x"}, {"€"}};
    // A line end cuts each multi-byte sequence short, so that line is not valid UTF-8 and is read
    // as Windows-1252 byte by byte; the next line is judged afresh.
    QTest::newRow("a UTF-8 sequence cut off by a line end")
        << QByteArray("a\xE2\x82\n\xE2\x82\xAC\r\xC3\r\xC3\xA9") << Records{{"aâ‚"}, {"€"}, {"Ã"}, {"é"}};
    QTest::newRow("UTF-8 cut off at the end") << QByteArray("a\xE2\x82") << Records{{"aâ‚"}};
    // Bytes with no Windows-1252 character become the code points of the same value.
    QTest::newRow("bytes Windows-1252 leaves undefined")
        << QByteArray("\x81\x8D\x8F\x90\x9D\n") << Records{{"\u0081\u008D\u008F\u0090\u009D"}};
    QTest::newRow("overlong and surrogate forms are not UTF-8")
        << QByteArray("\xC0\xAF,\xED\xA0\x80\n") << Records{{"À¯", "í\u00A0€"}};

    // A mark decides the whole file.
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBFp\xC3\xA4ss,\xE2\x82\xAC\n") << Records{{"päss", "€"}};
    // After a UTF-8 mark there is no fallback: one line that is not UTF-8 refuses the whole file,
    // unlike the same bytes without a mark.
    QTest::newRow("a line in Windows-1252 after a UTF-8 mark") << QByteArray("\xEF\xBB\xBFok\nM\xFCller\n") << Refused;
    const QString text = QStringLiteral("Zoë,🙂,\"a,b\"\r\nMüller,€\r\n");
    const Records records = {{"Zoë", "🙂", "a,b"}, {"Müller", "€"}};
    QTest::newRow("UTF-16LE with a byte-order mark") << utf16(text, Order::Little) << records;
    QTest::newRow("UTF-16BE with a byte-order mark") << utf16(text, Order::Big) << records;
    // A mark with nothing after it is an empty sheet, not a refusal.
    QTest::newRow("a UTF-16 mark alone") << QByteArray("\xFF\xFE") << Records{};
    QTest::newRow("a second mark in UTF-16 is text")
        << utf16(QStringLiteral("\uFEFFa"), Order::Big) << Records{{QStringLiteral("\uFEFFa")}};
    // One extra byte gives an odd length, so the last UTF-16 unit is incomplete.
    QTest::newRow("UTF-16 cut off inside a unit") << utf16(text, Order::Little) + 'x' << Refused;
    QTest::newRow("UTF-16 with a lone high surrogate")
        << utf16(QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), Order::Little) << Refused;
    QTest::newRow("UTF-16 with a lone low surrogate") << utf16(QString(QChar(0xDE42)), Order::Big) << Refused;
    QTest::newRow("UTF-16 ending in a high surrogate")
        << utf16(QStringLiteral("ab") + QChar(0xD83D), Order::Little) << Refused;
    QTest::newRow("UTF-16 holding a NUL character")
        << utf16(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), Order::Little) << Refused;

    // NUL bytes without a UTF-16 mark: no text this reader takes.
    QTest::newRow("NUL in UTF-8 text") << QByteArray("a,b") + '\0' + "c\n" << Refused;
    QTest::newRow("NUL on a Windows-1252 line") << QByteArray("ok\nM\xFCller") + '\0' + '\n' << Refused;
    QTest::newRow("NUL after a UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + '\0' << Refused;
    // Without a mark, ASCII text in UTF-16 has a zero byte in each unit, so the NUL rule refuses
    // it.
    QTest::newRow("UTF-16LE without a mark") << utf16(text, Order::Little, false) << Refused;
    QTest::newRow("UTF-16BE without a mark") << utf16(text, Order::Big, false) << Refused;
}

// Two paths must agree. The parsed records must match, and Reader::Readable must be false exactly
// for the rows that expect Refused.
void CsvSheetTest::decodesBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(Records, records);
    QCOMPARE(parsed(bytes), records);
    CsvSheet::Reader reader(bytes);
    QCOMPARE(reader.Readable(), records != Refused);
}

// Whatever the texts hold, a written sheet reads back as the same records, a lone blank field too, and
// still does with a line in Windows-1252 added after it.
void CsvSheetTest::everyWrittenSheetReadsBack() {
    // The pieces include each character that forces quoting, blanks that can make a line look
    // empty, a non-ASCII letter and the empty string. Joining up to four of them reaches awkward
    // fields, such as one made only of spaces or only of a CR.
    const QList<QString> pieces = {"a", "Zé", " ", "\t", ",", "\"", "\r", "\n", "\r\n", "'", ""};
    // A fixed seed makes every run draw the same sheets, so a failure repeats.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 3000; ++round) {
        Records records;
        // The upper limit of bounded is excluded: one to four records, one to five fields each,
        // and zero to four pieces per field.
        const int recordCount = random.bounded(1, 5);
        for (int r = 0; r < recordCount; ++r) {
            QStringList fields;
            const int fieldCount = random.bounded(1, 6);
            for (int f = 0; f < fieldCount; ++f) {
                QString text;
                const int length = random.bounded(0, 5);
                for (int i = 0; i < length; ++i)
                    text += pieces[random.bounded(int(pieces.size()))];
                fields << text;
            }
            records << fields;
        }
        QString file;
        for (const QStringList &fields : records)
            file += CsvSheet::Line(fields);
        QCOMPARE(parsed(file.toUtf8()), records);
        // The appended line is not valid UTF-8, so only that line is read as Windows-1252. The
        // sheet before it must still decode as UTF-8, even where quoted line breaks leave part of
        // a field on a line of its own.
        QCOMPARE(parsed(file.toUtf8() + "M\xFCller,\x80\n"), (records + Records{{"Müller", "€"}}));
    }
}

TESSARY_TEST_MAIN(CsvSheetTest)
#include "tst_csvsheet.moc"
