/*
 * Feeds the preferences loader, the password generator's length field and the locale-dependent
 * number reading with extreme input, and checks the results stay bounded. The preferences rows
 * build ten-megabyte files. Their expected values come from leadingNumber and firstLines, an
 * independent reading of the loader's rule, so even random bytes can be checked without hard-coded
 * answers. The first two tests create the database and an entry first, and at the end check that
 * the stored entries are unchanged and no message was shown.
 */
#include "HostileFixture.h"
#include "app/App.h"
#include "app/Preferences.h"
#include "generator/w_PasswordGenerator.h"
#include "platform/Numbers.h"
#include "platform/System.h"
#include "support/TestCase.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <clocale>
#include <cmath>
#include <limits>

using namespace hostile;

namespace {

// Expected value wherever a number is too large for 64 bits, e.g. a line of ten million nines.
constexpr qint64 Max = std::numeric_limits<qint64>::max();

// The loader's rule read another way: a line's leading decimal number, truncated toward zero and
// held within 64 bits.
qint64 leadingNumber(const QString &line) {
    // Optional blanks, optional sign, then digits with an optional fraction, or a fraction alone;
    // so " -800.9x" captures -800.9, while "x7" does not match and reads as 0.
    static const QRegularExpression number(QStringLiteral("^[ \\t]*([+-]?(\\d+(\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch match = number.match(line);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    // QLocale::c() makes '.' the decimal point whatever the user's locale; trunc drops the
    // fraction toward zero, so -800.9 becomes -800.
    const double value = std::trunc(QLocale::c().toDouble(match.captured(1), &ok));
    if (!ok) // beyond the double range
        return match.captured(1).startsWith(u'-') ? std::numeric_limits<qint64>::min() : Max;
    return platform::TruncateToInt64(value);
}

// Lines 1 to 4 of a file's bytes; past the end they are empty, and line ends are dropped.
QStringList firstLines(const QByteArray &bytes) {
    QStringList lines;
    qsizetype at = 0;
    for (int i = 0; i < 4; ++i) {
        // Once the cursor has passed the end, end is pinned to the size so mid yields an empty
        // line; with no '\n' left, the rest of the bytes form one line.
        qsizetype end = at < bytes.size() ? bytes.indexOf('\n', at) : bytes.size();
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(at, end - at);
        // Every trailing CR goes, so "x\r\r\n" yields "x".
        while (line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
        // Skips the '\n'; after the last line, at may lie past the end, which the size check above
        // handles.
        at = end + 1;
    }
    return lines;
}

QByteArray randomBytes(qsizetype size, quint32 seed, bool withLineEnds) {
    // Seeded generator, so each seed gives the same bytes on every run and a failing row can be
    // reproduced.
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    // Without line ends the bytes form a single line whatever their length, which the noise row
    // relies on for its lines.
    if (!withLineEnds)
        bytes.replace('\n', 'n').replace('\r', 'r');
    return bytes;
}

} // namespace

class HostileSettingsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void preferencesOfTenMegabytes_data();
    void preferencesOfTenMegabytes();
    void generatorLengthBeyondTheCap_data();
    void generatorLengthBeyondTheCap();
    void decimalPointOfTheUsersLocale();
};

void HostileSettingsTest::preferencesOfTenMegabytes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("tips");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<QString>("textSize");
    // 10 << 20 bytes, ten megabytes.
    constexpr qsizetype TenMB = 10 << 20;

    // The expected values are read from this same file by the helpers above.
    const QByteArray random = randomBytes(TenMB, 1, true);
    const QStringList lines = firstLines(random);
    QTest::newRow("random bytes") << random << leadingNumber(lines[0]) << leadingNumber(lines[1])
                                  << leadingNumber(lines[2]) << lines[3];

    // Noise without line ends, so each of the lines built below stays one line.
    const QByteArray noise = randomBytes(3 << 20, 2, false);
    QByteArray mixed = "\t 7x" + noise.left(1000).replace('.', ',').replace(' ', 'x') + "x\r\n";
    mixed += "-800.9" + noise.mid(1000, 5000).prepend('x') + "\n";
    mixed += "x" + noise.mid(6000) + "\r\r\n";
    mixed += "size" + noise.left(2 << 20) + "\n";
    // Random bytes pad the file to ten megabytes; only the first four lines count for the expected
    // values.
    mixed += randomBytes(TenMB - mixed.size(), 3, true);
    QTest::newRow("numbers before noise")
        << mixed << qint64(7) << qint64(-800) << qint64(0) << QString::fromUtf8("size" + noise.left(2 << 20));

    // One line of ten million nines saturates tips at Max; the three lines past the end are empty,
    // giving 0, 0 and an empty text.
    QTest::newRow("ten million digits on one line")
        << QByteArray(TenMB, '9') << Max << qint64(0) << qint64(0) << QString();
    // No digit and no line end anywhere: all three numbers are 0 and the text is empty.
    QTest::newRow("NUL bytes") << QByteArray(TenMB, '\0') << qint64(0) << qint64(0) << qint64(0) << QString();
    const QByteArray hugeSize = "1" + QByteArray(5000, '0');
    QByteArray enormous = "1\n" + QByteArray(400, '9') + "\n99999999999\n" + hugeSize + "\n";
    enormous += QByteArray(TenMB - enormous.size(), '\n');
    QTest::newRow("enormous sizes") << enormous << qint64(1) << Max << qint64(99999999999)
                                    << QString::fromLatin1(hugeSize);
}

// The loader takes what the rules give; the main window opens with those values and writes the
// file back as four lines. No entry is touched.
void HostileSettingsTest::preferencesOfTenMegabytes() {
    QFETCH(QByteArray, file);
    QFETCH(qint64, tips);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(QString, textSize);
    h->createDatabase();
    // An entry in each sheet lets the last checks notice any entry the preferences handling
    // touches.
    store(*h, 0, {{"a", "b", "c", "d", "e"}});
    store(*h, 1, {{"f", "g", "h", "i", "j"}});
    const Rows entries = stored(*h, 0) + bystanders(*h, 0);
    QDir().mkpath(Preferences::FolderPath());
    // The hostile file replaces the preferences before the program reads them.
    writeFile(h->prefsFile(), file);

    // After this call the four globals must hold what the rules give, and the file's bytes must be
    // unchanged.
    App::Instance()->WritePrefs();

    QCOMPARE(Module1::PrefsTipsTicked, tips);
    QCOMPARE(Module1::PrefsMainWindowWidth, width);
    QCOMPARE(Module1::PrefsMainWindowHeight, height);
    QVERIFY(Module1::PrefsListboxSize == textSize);
    QCOMPARE(readFile(h->prefsFile()), file);

    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    // Whatever the file gave, the window's size is not negative.
    QVERIFY(main->Width() >= 0 && main->Height() >= 0);
    main->Close();
    // Closing writes the preferences back as four newline-ended lines.
    QCOMPARE(readFile(h->prefsFile()).count('\n'), 4);
    QCOMPARE(stored(*h, 0) + bystanders(*h, 0), entries);
    QCOMPARE(h->takeMessages(), QStringList());
}

void HostileSettingsTest::generatorLengthBeyondTheCap_data() {
    QTest::addColumn<QString>("length");
    QTest::newRow("ten to the thirtieth") << QStringLiteral("1") + QString(30, u'0');
    // Blanks, a plus sign and a fraction around ten to the thirtieth must not get the length past
    // the cap.
    QTest::newRow("signed, blanks first") << QStringLiteral(" \t+1") + QString(30, u'0') + QStringLiteral(".5");
    // A 1 followed by 400 zeros overflows a double.
    QTest::newRow("beyond the double range") << QStringLiteral("1") + QString(400, u'0');
    QTest::newRow("a megabyte of digits") << QString(1 << 20, u'7');
}

// Refused with the cap's message; the password already shown and the clipboard stay as they were.
void HostileSettingsTest::generatorLengthBeyondTheCap() {
    QFETCH(QString, length);
    h->createDatabase();
    store(*h, 0, {{"a", "b", "c", "d", "e"}});
    const Rows entries = stored(*h, 0) + bystanders(*h, 0);
    Orvalis *main = openMainWindow(0);
    main->MainToolbar1->Click(main->MainToolbar1->PasswordGeneratorButton);
    w_PasswordGenerator *generator = platform::OpenInstance<w_PasswordGenerator>();
    QVERIFY(generator);
    // A first click with the window's own length fills TextField2 with a twelve-character
    // password, the value that must survive the refused click.
    generator->PushButton3->click();
    const QString previous = generator->TextField2->text();
    QCOMPARE(previous.size(), 12);
    // A known clipboard text shows whether the refused click copied anything.
    platform::SetClipboardText(QStringLiteral("kept"));

    generator->TextField1->setText(length);
    generator->PushButton3->click();

    // Exactly one message, the cap's, and nothing else.
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("The Password Length can be at most 1024.")});
    QCOMPARE(generator->TextField2->text(), previous);
    QCOMPARE(platform::ClipboardText(), QStringLiteral("kept"));
    QCOMPARE(stored(*h, 0) + bystanders(*h, 0), entries);
}

// The program runs in the user's locale; a comma for a decimal point there must not cut the
// fractions the program reads ("13.5" in the preferences, "1.3" from the update server).
void HostileSettingsTest::decimalPointOfTheUsersLocale() {
    // localedef builds the German locale into the test's home, so no system-wide locale is needed.
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    const QString locales = QDir(h->home()).filePath(QStringLiteral("locales"));
    QDir().mkpath(locales);
    // Skipped rather than failed where the locale cannot be built.
    if (localedef.isEmpty() ||
        QProcess::execute(localedef, {"-i", "de_DE", "-f", "UTF-8", locales + QStringLiteral("/de_DE.UTF-8")}) != 0)
        QSKIP("cannot build a German locale (needs glibc's localedef and the locales package)");
    h->createDatabase();
    // LOCPATH makes setlocale look in the folder just built.
    qputenv("LOCPATH", QFile::encodeName(locales));
    // Copied into a QByteArray because the string setlocale returns may be overwritten by the next
    // setlocale call.
    const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
    // Restores the numeric locale and unsets LOCPATH even when a QCOMPARE below fails and returns
    // early, so later tests run in the original locale.
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_NUMERIC, saved.constData());
        qunsetenv("LOCPATH");
    });
    QVERIFY(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
    // Confirms the locale really uses a comma; otherwise the checks below would prove nothing.
    QCOMPARE(std::localeconv()->decimal_point, ",");

    // Val must read '.' as the decimal point under the comma locale, and stop where the number
    // ends, as in "1.3 is out".
    QCOMPARE(platform::Val(u"13.5"), 13.5);
    QCOMPARE(platform::Val(u"1.3 is out"), 1.3);
    // Set before the window opens, so the list takes its text size from it.
    Module1::PrefsListboxSize = QStringLiteral("13.5");
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    QCOMPARE(main->Listbox1->TextSize(), 13.5);
    main->Close();
    // Closing must write the size back with its point, not with a comma.
    QCOMPARE(Module1::PrefsListboxSize, QStringLiteral("13.5"));
}

TESSARY_TEST_MAIN(HostileSettingsTest)
#include "tst_hostilesettings.moc"
