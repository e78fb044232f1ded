// The README's account of what is not built.
#include "support/TestCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The lines of one "## " section, without its heading and blank lines.
QStringList section(const QString &heading) {
    // If the README cannot be opened, an empty list is returned, so each caller's size or contains
    // check fails instead of reading nothing.
    QFile readme(QStringLiteral(TESSARY_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    bool inside = false;
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(u'\n')) {
        // Each "## " heading switches the state, on for the wanted heading and off at the next
        // one; a "### " line does not match, so subheadings stay inside the section. A repeated
        // heading adds its lines too.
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
    void layoutCountsEachAreasTestExecutables();
};

void ReadmeTest::notBuiltNamesOnlyTheHelpCentreSpellChecking() {
    const QStringList lines = section(QStringLiteral("Not built"));
    // The check requires exactly one non-blank line, so a second item under the heading fails the
    // test.
    QCOMPARE(lines.size(), 1);
    const QString line = lines.first();
    // "spell checking" is matched ignoring case, while "help centre" must match exactly, spelling
    // included.
    QVERIFY2(line.contains(QLatin1String("spell checking"), Qt::CaseInsensitive), qPrintable(line));
    QVERIFY2(line.contains(QLatin1String("help centre")), qPrintable(line));
}

// Each area of tests/ holds its executables as tst_*.cpp; the layout says every area has some.
void ReadmeTest::layoutCountsEachAreasTestExecutables() {
    // The tests folder is taken as the README's sibling, not the build directory.
    const QDir tests(QFileInfo(QStringLiteral(TESSARY_README)).dir().filePath(QStringLiteral("tests")));
    const QStringList helpers = {QStringLiteral("support")};
    // Only subfolders are counted; files lying directly in tests/ are ignored.
    for (const QString &area : tests.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The count covers only tst_*.cpp directly inside the area, not nested folders.
        const int executables = int(QDir(tests.filePath(area)).entryList({QStringLiteral("tst_*.cpp")}).size());
        QVERIFY2(executables > 0 || helpers.contains(area), qPrintable(area));
    }
    // Lines are joined with spaces so the claim still matches when the README wraps it across
    // lines.
    const QString layout = section(QStringLiteral("Layout")).join(u' ');
    const QString claim = QStringLiteral("one folder per area, each with one or more Qt Test executables");
    QVERIFY2(layout.contains(claim), qPrintable(claim + QStringLiteral(" | ") + layout));
}

TESSARY_TEST_MAIN(ReadmeTest)
#include "tst_readme.moc"
