// The README's account of what is not built.
#include "support/TestCase.h"

#include <QFile>

namespace {

// The lines of one "## " section, without its heading and blank lines.
QStringList section(const QString &heading) {
    QFile readme(QStringLiteral(TESSARY_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    bool inside = false;
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("## ")))
            inside = line.mid(3).trimmed() == heading;
        else if (inside && !line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

class ReadmeTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void notBuiltNamesOnlyTheHelpCentreSpellChecking();
};

void ReadmeTest::notBuiltNamesOnlyTheHelpCentreSpellChecking() {
    const QStringList lines = section(QStringLiteral("Not built"));
    QCOMPARE(lines.size(), 1);
    const QString line = lines.first();
    QVERIFY2(line.contains(QLatin1String("spell checking"), Qt::CaseInsensitive), qPrintable(line));
    QVERIFY2(line.contains(QLatin1String("help centre")), qPrintable(line));
}

TESSARY_TEST_MAIN(ReadmeTest)
#include "tst_readme.moc"
