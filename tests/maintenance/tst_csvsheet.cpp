#include "maintenance/CsvSheet.h"
#include "support/TestCase.h"

#include <QRandomGenerator>

using Records = QList<QStringList>;
Q_DECLARE_METATYPE(Records)

class CsvSheetTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void writesFields_data();
    void writesFields();
    void writesFieldsInUtf8_data();
    void writesFieldsInUtf8();
    void readsRecords_data();
    void readsRecords();
    void everyWrittenSheetReadsBack();
};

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

void CsvSheetTest::writesFieldsInUtf8_data() {
    writesFields_data();
    QTest::newRow("two and three bytes") << "é € 日本"
                                         << "é € 日本";
    QTest::newRow("outside the BMP") << "emoji 🙂"
                                     << "emoji 🙂";
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QString(QChar(0xD800));
    QTest::newRow("quoted, not ASCII") << "日本,\"€\""
                                       << "\"日本,\"\"€\"\"\"";
}

// The same bytes as the field's text in UTF-8, within the room promised.
void CsvSheetTest::writesFieldsInUtf8() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QByteArray buffer(CsvSheet::MaxFieldBytes(text.size()), '\xAA');
    CsvSheet::FieldWriter writer;
    const char *end = writer.Write(buffer.data(), text);
    QCOMPARE(QByteArray(buffer.constData(), end - buffer.constData()), written.toUtf8());
}

void CsvSheetTest::readsRecords_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("records");
    QTest::newRow("empty file: one empty record") << QByteArray() << Records{{""}};
    QTest::newRow("five fields") << QByteArray("a,b,c,d,e\n") << Records{{"a", "b", "c", "d", "e"}};
    QTest::newRow("no line end after the last line") << QByteArray("a,b\nc,d") << Records{{"a", "b"}, {"c", "d"}};
    QTest::newRow("blank line") << QByteArray("a\n\nb\n") << Records{{"a"}, {""}, {"b"}};
    QTest::newRow("only a line end") << QByteArray("\n") << Records{{""}};
    QTest::newRow("two blank lines") << QByteArray("\n\n") << Records{{""}, {""}};
    QTest::newRow("CRLF") << QByteArray("a,b\r\nc,d\r\n") << Records{{"a", "b"}, {"c", "d"}};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "a,b\n")
                                     << Records{{"a", "b"}};
    QTest::newRow("UTF-8") << QByteArray("Zo\xC3\xAB,\xC3\x98rsted\n") << Records{{"Zoë", "Ørsted"}};
    QTest::newRow("blanks kept") << QByteArray(" a , b \n") << Records{{" a ", " b "}};
    QTest::newRow("trailing comma") << QByteArray("a,\n") << Records{{"a", ""}};
    QTest::newRow("quoted comma") << QByteArray("\"a,b\",c\n") << Records{{"a,b", "c"}};
    QTest::newRow("quoted line breaks") << QByteArray("\"x\ny\",\"p\r\nq\"\nnext\n")
                                        << Records{{"x\ny", "p\r\nq"}, {"next"}};
    QTest::newRow("doubled quotes") << QByteArray("\"say \"\"hi\"\"\"\n") << Records{{"say \"hi\""}};
    QTest::newRow("empty quoted field") << QByteArray("\"\",x\n") << Records{{"", "x"}};
    QTest::newRow("quotes inside an unquoted field")
        << QByteArray("it\"s,5\" disk\n") << Records{{"it\"s", "5\" disk"}};
    QTest::newRow("quote after blanks is text") << QByteArray(" \"a\",b\n") << Records{{" \"a\"", "b"}};
    QTest::newRow("quote never closed") << QByteArray("\"abc,def\nghi\n") << Records{{"\"abc", "def"}, {"ghi"}};
    QTest::newRow("text after the closing quote") << QByteArray("\"ab\"cd,e\n") << Records{{"abcd", "e"}};
    QTest::newRow("lone CR is text") << QByteArray("a\rb\n") << Records{{"a\rb"}};
}

void CsvSheetTest::readsRecords() {
    QFETCH(QByteArray, bytes);
    QFETCH(Records, records);
    QCOMPARE(CsvSheet::Parse(bytes), records);
}

// Whatever the texts hold, a written sheet reads back as the same records.
void CsvSheetTest::everyWrittenSheetReadsBack() {
    const QList<QString> pieces = {"a", "Zé", " ", ",", "\"", "\r", "\n", "\r\n", "'", ""};
    QRandomGenerator random(20240611);
    for (int round = 0; round < 3000; ++round) {
        Records records;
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
        QCOMPARE(CsvSheet::Parse(file.toUtf8()), records);
    }
}

TESSARY_TEST_MAIN(CsvSheetTest)
#include "tst_csvsheet.moc"
