#include "platform/Rename.h"
#include "support/TestCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class RenameTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void renameNeverReplaces_data();
    void renameNeverReplaces();
};

void RenameTest::renameNeverReplaces_data() {
    QTest::addColumn<QString>("from"); // file, folder, missing
    QTest::addColumn<QString>("to");   // free, file, emptyFolder, danglingLink, noFolder
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    const int renamed = int(platform::RenameResult::Renamed);
    const int taken = int(platform::RenameResult::NameTaken);
    const int failed = int(platform::RenameResult::Failed);
    QTest::newRow("a file to a free name") << "file"
                                           << "free" << renamed << "";
    QTest::newRow("a folder to a free name") << "folder"
                                             << "free" << renamed << "";
    QTest::newRow("a file onto a file") << "file"
                                        << "file" << taken << "File exists";
    QTest::newRow("a file onto a link that leads nowhere") << "file"
                                                           << "danglingLink" << taken << "File exists";
    QTest::newRow("a folder onto an empty folder") << "folder"
                                                   << "emptyFolder" << taken << "File exists";
    QTest::newRow("a file onto an empty folder") << "file"
                                                 << "emptyFolder" << taken << "File exists";
    QTest::newRow("a file that is not there") << "missing"
                                              << "free" << failed << "No such file or directory";
    QTest::newRow("into a folder that is not there") << "file"
                                                     << "noFolder" << failed << "No such file or directory";
}

// What has the new name is untouched; the system's reason comes back with every refusal.
void RenameTest::renameNeverReplaces() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, result);
    QFETCH(QString, error);
    const QDir home(h->home());
    const QString source = home.filePath(QStringLiteral("source"));
    QString target = home.filePath(QStringLiteral("target"));
    if (from == u"file") {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("moved");
    } else if (from == u"folder") {
        QVERIFY(home.mkpath(QStringLiteral("source/inside")));
    }
    if (to == u"file") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("there");
    } else if (to == u"emptyFolder") {
        QVERIFY(home.mkdir(QStringLiteral("target")));
    } else if (to == u"danglingLink") {
        QVERIFY(QFile::link(home.filePath(QStringLiteral("nowhere")), target));
    } else if (to == u"noFolder") {
        target = home.filePath(QStringLiteral("no folder/target"));
    }

    QString reason = QStringLiteral("untouched");
    const platform::RenameResult got = platform::RenameWithoutReplacing(source, target, &reason);

    QCOMPARE(int(got), result);
    QCOMPARE(reason, error.isEmpty() ? QStringLiteral("untouched") : error);
    const QFileInfo moved(target);
    if (got == platform::RenameResult::Renamed) {
        QVERIFY(!QFileInfo::exists(source));
        if (from == u"file")
            QCOMPARE(moved.size(), qint64(5));
        else
            QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
        return;
    }
    QCOMPARE(QFileInfo::exists(source), from != u"missing");
    if (to == u"file") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("there"));
    } else if (to == u"emptyFolder") {
        QVERIFY(moved.isDir());
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    } else if (to == u"danglingLink") {
        QVERIFY(moved.isSymLink());
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("nowhere"))));
    }
}

TESSARY_TEST_MAIN(RenameTest)
#include "tst_rename.moc"
