// What the help texts, the tips and the README tell the user about the master password and the
// encryption: nothing that a build with other settings would make untrue, and nothing more than holds.
#include "support/TestCase.h"

#include "BuildSettings.h"

#include <QDir>
#include <QFile>

namespace {

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString shippedResources() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
}

} // namespace

class SecurityTextsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void noTextPrintsTheDefaultMasterPassword_data();
    void noTextPrintsTheDefaultMasterPassword();
    void backupTopicTellsWhereToKeepBackups();
    void readmeSaysWhatTheEncryptionProtects();
};

void SecurityTextsTest::noTextPrintsTheDefaultMasterPassword_data() {
    QTest::addColumn<QString>("path");
    const QDir resources(shippedResources());
    const QStringList topics = resources.entryList({QStringLiteral("*.txt")}, QDir::Files);
    QCOMPARE(topics.size(), 15);
    for (const QString &topic : topics)
        QTest::newRow(qPrintable(topic)) << resources.filePath(topic);
    // The tip pictures are drawn from these lines.
    QTest::newRow("tips") << QStringLiteral(TESSARY_SOURCE_DIR "/tools/assets/tips.txt");
}

// The login window shows the build's default master password; a text that prints it as a literal
// is wrong in every build with another one.
void SecurityTextsTest::noTextPrintsTheDefaultMasterPassword() {
    QFETCH(QString, path);
    const QString text = readText(path);
    QVERIFY2(!text.isEmpty(), qPrintable(path));
    const QString defaultPassword = QString::fromUtf8(BuildSettings::DefaultMasterPassword);
    for (const QString &literal : {defaultPassword, QStringLiteral("5079")}) {
        if (literal.size() >= 4) // a shorter one would be found inside ordinary words
            QVERIFY2(!text.contains(literal), qPrintable(path + QStringLiteral(" prints ") + literal));
    }
}

void SecurityTextsTest::backupTopicTellsWhereToKeepBackups() {
    const QString topic = readText(shippedResources() + QStringLiteral("/Backup_Database.txt"));
    QVERIFY(topic.contains(QLatin1String("Keep backup files where only you can reach them.")));
    QVERIFY(topic.contains(QLatin1String("one key that is built into Tessary")));
    QVERIFY(topic.contains(QLatin1String("guards Tessary's windows, not the files")));
}

void SecurityTextsTest::readmeSaysWhatTheEncryptionProtects() {
    const QString readme = readText(QStringLiteral(TESSARY_SOURCE_DIR "/README.md"));
    const qsizetype start = readme.indexOf(QLatin1String("\n## Security\n"));
    QVERIFY(start >= 0);
    const QString section = readme.mid(start, readme.indexOf(QLatin1String("\n## "), start + 1) - start);
    for (const char *says :
         {"encrypted with one key that is built into the program", "TESSARY_DATABASE_KEY",
          "guards the program's windows, not the file", "where only you can reach them", "-DTESSARY_DATABASE_KEY="})
        QVERIFY2(section.contains(QLatin1String(says)), says);
}

TESSARY_TEST_MAIN(SecurityTextsTest)
#include "tst_securitytexts.moc"
