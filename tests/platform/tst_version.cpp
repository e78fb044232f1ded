#include "platform/Version.h"
#include "support/TestCase.h"

class VersionTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void leadingVersion_data();
    void leadingVersion();
    void comparison_data();
    void comparison();
};

void VersionTest::leadingVersion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("version");
    QTest::newRow("major.minor") << "1.2"
                                 << "1.2";
    QTest::newRow("as written") << "1.10\n"
                                << "1.10";
    QTest::newRow("more parts") << "2.0.1 (beta)"
                                << "2.0.1";
    QTest::newRow("blanks before") << " \t1.3"
                                   << "1.3";
    QTest::newRow("point without digits ends it") << "1.2.x"
                                                  << "1.2";
    QTest::newRow("trailing point") << "7."
                                    << "7";
    QTest::newRow("sign kept") << "-4"
                               << "-4";
    QTest::newRow("leading point") << ".5"
                                   << ".5";
    QTest::newRow("beyond 64 bits") << "99999999999999999999999.1"
                                    << "99999999999999999999999.1";
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("zero with parts after") << "0.0.1"
                                           << "";
    QTest::newRow("text first") << "v1.3"
                                << "";
    QTest::newRow("HTML") << "<html>1.3</html>"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
}

void VersionTest::leadingVersion() {
    QFETCH(QString, text);
    QFETCH(QString, version);
    QCOMPARE(platform::LeadingVersion(text), version);
}

void VersionTest::comparison_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // of a against b
    QTest::newRow("1.9 < 1.10") << "1.9"
                                << "1.10" << -1;
    QTest::newRow("1.2 < 1.10") << "1.2"
                                << "1.10" << -1;
    QTest::newRow("1.1 < 1.2") << "1.1"
                               << "1.2" << -1;
    QTest::newRow("major first") << "1.99"
                                 << "2.0" << -1;
    QTest::newRow("third part") << "1.2"
                                << "1.2.1" << -1;
    QTest::newRow("missing parts are 0") << "1.2"
                                         << "1.2.0" << 0;
    QTest::newRow("leading zeros do not count") << "01.02"
                                                << "1.2" << 0;
    QTest::newRow("1.009 < 1.10") << "1.009"
                                  << "1.10" << -1;
    QTest::newRow("parts beyond 64 bits") << "1.18446744073709551615"
                                          << "1.18446744073709551616" << -1;
    QTest::newRow("longer part beyond 64 bits") << "1.99999999999999999999"
                                                << "1.100000000000000000000" << -1;
    QTest::newRow("equal beyond 64 bits") << "1.99999999999999999999"
                                          << "1.99999999999999999999.0" << 0;
    QTest::newRow("huge major") << "9223372036854775807"
                                << "9223372036854775808.0" << -1;
    QTest::newRow("text after ignored") << "1.3 beta"
                                        << "1.3\n"
                                        << 0;
    QTest::newRow("negative before positive") << "-4"
                                              << "1.2" << -1;
    QTest::newRow("negatives as numbers") << "-2.1"
                                          << "-1.9" << -1;
    QTest::newRow("leading point is major 0") << ".5"
                                              << "1" << -1;
}

void VersionTest::comparison() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(platform::CompareVersions(a, b), order);
    QCOMPARE(platform::CompareVersions(b, a), -order);
    QCOMPARE(platform::CompareVersions(a, a), 0);
}

TESSARY_TEST_MAIN(VersionTest)
#include "tst_version.moc"
