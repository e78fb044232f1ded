// The sanitizer build's leak check runs to its end in a program whose threads hold thread-local
// storage of libraries loaded at run time: a crash of the check itself would fail every test whose
// program ends so, at random.
#include <QCoreApplication>
#include <QProcess>
#include <QTest>

class LeakCheckTest : public QObject {
    Q_OBJECT
private slots:
    void endsWithThreadsHoldingLoadedLibrariesStorage() {
        QProcess actor;
        actor.start(QCoreApplication::applicationDirPath() + QStringLiteral("/thread_local_actor"),
                    {QStringLiteral(THREAD_LOCAL_MODULE)});
        QVERIFY(actor.waitForFinished(120000));
        const QByteArray said = actor.readAllStandardError();
        QVERIFY2(actor.exitStatus() == QProcess::NormalExit && actor.exitCode() == 0, said.right(3000).constData());
        QVERIFY2(!said.contains("LeakSanitizer"), said.right(3000).constData());
    }
};

QTEST_GUILESS_MAIN(LeakCheckTest)
#include "tst_leakcheck.moc"
