/*
 * Drives preference loading through App::Instance()->WritePrefs and writing through
 * Preferences::Write. It compares the four Module1 values with the four-line prefs file: tips
 * flag, main window width and height, and list text size kept as text. Loading a missing file
 * creates it with defaults. Loading an existing file parses each line leniently and leaves the
 * file byte for byte as it was. Writing replaces the whole file with exactly four lines.
 */
#include "app/App.h"
#include "app/Module1.h"
#include "app/Preferences.h"
#include "support/TestCase.h"

#include <QDir>
#include <QFile>

#include <limits>

class PreferencesTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void missingFileIsCreatedWithDefaults();
    void loading_data();
    void loading();
    void writeReplacesTheFileWithFourLines();

private:
    void writeFile(const QByteArray &content) {
        // The preferences folder may not exist yet under the test home, so it is created before
        // the file is written.
        QDir().mkpath(Preferences::FolderPath());
        QFile f(h->prefsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray readFile() const {
        QFile f(h->prefsFile());
        // A marker unlike any content, so a missing file is not confused with the empty-file row.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

void PreferencesTest::missingFileIsCreatedWithDefaults() {
    QVERIFY(!QFile::exists(h->prefsFile()));
    App::Instance()->WritePrefs();
    QCOMPARE(readFile(), QByteArray("1\n1101\n634\n13\n"));
    QCOMPARE(Module1::PrefsTipsTicked, qint64(1));
    QCOMPARE(Module1::PrefsMainWindowWidth, qint64(1101));
    QCOMPARE(Module1::PrefsMainWindowHeight, qint64(634));
    QCOMPARE(Module1::PrefsListboxSize, QStringLiteral("13"));
}

// The rows pin down the parsing. A number's leading integer part is kept, so 800.9 gives 800 and
// -5 keeps its sign. Letters, an empty line or a missing line give 0, and a missing fourth line
// gives an empty text size. CR before LF is dropped, and a value past 64 bits gives the maximum.
// Invalid UTF-8 bytes become replacement characters, so "634\x80" still reads as 634 and "\xff" as
// one U+FFFD.
void PreferencesTest::loading_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("tips");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<QString>("textSize");

    const qint64 max = std::numeric_limits<qint64>::max();
    QTest::newRow("defaults") << QByteArray("1\n1101\n634\n13\n") << qint64(1) << qint64(1101) << qint64(634) << "13";
    QTest::newRow("tips off, size 15") << QByteArray("0\n900\n700\n15\n") << qint64(0) << qint64(900) << qint64(700)
                                       << "15";
    QTest::newRow("fraction, sign, letters")
        << QByteArray("2\n800.9\n-5\nletters\n") << qint64(2) << qint64(800) << qint64(-5) << "letters";
    QTest::newRow("letters and empty give 0")
        << QByteArray("abc\n\nx1\n13\n") << qint64(0) << qint64(0) << qint64(0) << "13";
    QTest::newRow("two lines only") << QByteArray("1\n1101\n") << qint64(1) << qint64(1101) << qint64(0) << "";
    QTest::newRow("empty file") << QByteArray() << qint64(0) << qint64(0) << qint64(0) << "";
    QTest::newRow("no final line end") << QByteArray("1\n1101\n634\n17") << qint64(1) << qint64(1101) << qint64(634)
                                       << "17";
    QTest::newRow("extra lines ignored") << QByteArray("1\n2\n3\n4\n5\n6\n") << qint64(1) << qint64(2) << qint64(3)
                                         << "4";
    QTest::newRow("CRLF line ends") << QByteArray("1\r\n1101\r\n634\r\n15\r\n") << qint64(1) << qint64(1101)
                                    << qint64(634) << "15";
    QTest::newRow("fractional text size kept")
        << QByteArray("1\n1101\n634\n13.5\n") << qint64(1) << qint64(1101) << qint64(634) << "13.5";
    QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999\n1\n1\n13\n") << max << qint64(1)
                                    << qint64(1) << "13";
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\x31\n\xc3\n634\x80\n\xff\n") << qint64(0) << qint64(0)
                               << qint64(634) << QString(QChar::ReplacementCharacter);
}

void PreferencesTest::loading() {
    QFETCH(QByteArray, content);
    QFETCH(qint64, tips);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(QString, textSize);

    writeFile(content);
    App::Instance()->WritePrefs();
    QCOMPARE(Module1::PrefsTipsTicked, tips);
    QCOMPARE(Module1::PrefsMainWindowWidth, width);
    QCOMPARE(Module1::PrefsMainWindowHeight, height);
    QCOMPARE(Module1::PrefsListboxSize, textSize);
    // Loading never writes back.
    QCOMPARE(readFile(), content);
}

void PreferencesTest::writeReplacesTheFileWithFourLines() {
    // Seven lines are loaded first, so the write must drop the three extra ones rather than
    // overwrite in place.
    writeFile("1\n2\n3\n4\n5\n6\n7\n");
    App::Instance()->WritePrefs();
    Module1::PrefsTipsTicked = 0;
    Module1::PrefsMainWindowWidth = 1200;
    Module1::PrefsMainWindowHeight = 700;
    Module1::PrefsListboxSize = QStringLiteral("letters");
    Preferences::Write();
    QCOMPARE(readFile(), QByteArray("0\n1200\n700\nletters\n"));
}

TESSARY_TEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
