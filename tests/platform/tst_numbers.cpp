#include "platform/Numbers.h"
#include "support/TestCase.h"

#include <limits>

class NumbersTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void leadingNumber_data();
    void leadingNumber();
    void decimalText_data();
    void decimalText();
};

void NumbersTest::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("integer");

    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("fraction truncated") << "800.9" << 800.9 << qint64(800);
    QTest::newRow("negative") << "-5" << -5.0 << qint64(-5);
    QTest::newRow("negative fraction toward zero") << "-5.7" << -5.7 << qint64(-5);
    QTest::newRow("letters") << "letters" << 0.0 << qint64(0);
    QTest::newRow("empty") << "" << 0.0 << qint64(0);
    QTest::newRow("blanks around") << " 12 " << 12.0 << qint64(12);
    QTest::newRow("trailing letters") << "17abc" << 17.0 << qint64(17);
    QTest::newRow("text size") << "13.5" << 13.5 << qint64(13);
    QTest::newRow("version with line end") << "1.3\n" << 1.3 << qint64(1);
    QTest::newRow("leading point") << ".5" << 0.5 << qint64(0);
    QTest::newRow("lone sign") << "-" << 0.0 << qint64(0);
    QTest::newRow("lone point") << "." << 0.0 << qint64(0);
    QTest::newRow("plus sign") << "+7" << 7.0 << qint64(7);
    QTest::newRow("beyond 64 bits") << "99999999999999999999999" << 1e23 << max;
    QTest::newRow("below 64 bits") << "-99999999999999999999999" << -1e23 << min;
    QTest::newRow("exactly the largest") << "9223372036854775807" << 9223372036854775807.0 << max;
    QTest::newRow("non-ASCII digits are not digits") << QString::fromUtf8("\xd9\xa3") << 0.0 << qint64(0);
}

void NumbersTest::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(qint64, integer);
    QCOMPARE(platform::Val(text), value);
    QCOMPARE(platform::LeadingInteger(text), integer);
}

void NumbersTest::decimalText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 13.0 << "13";
    QTest::newRow("half") << 13.5 << "13.5";
    QTest::newRow("zero") << 0.0 << "0";
}

void NumbersTest::decimalText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(platform::Str(value), text);
    QCOMPARE(platform::Str(float(value)), text);
    QCOMPARE(platform::Str(1.2f), QStringLiteral("1.2"));
}

TESSARY_TEST_MAIN(NumbersTest)
#include "tst_numbers.moc"
