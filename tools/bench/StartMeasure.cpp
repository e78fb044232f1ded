#include "StartMeasure.h"

#include "World.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

double StartToLoginWindow(const QString &program, const QString &home) {
    // Qt's "minimal" platform is offscreen too, and when asked it reports every frame it puts on
    // its screen: the first report is the login window's first frame. It also saves each frame as
    // a picture in the working folder, a throwaway one here.
    QTemporaryDir work;
    QProcessEnvironment env = World::ProgramEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal:enable_fonts"));
    env.insert(QStringLiteral("QT_DEBUG_BACKINGSTORE"), QStringLiteral("1"));

    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work.path());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);

    QElapsedTimer timer;
    timer.start();
    process.start();
    double shown = -1;
    QByteArray errors;
    while (shown < 0 && timer.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(100))
            continue;
        errors += process.readAllStandardError();
        if (errors.contains("QMinimalBackingStore::flush()"))
            shown = double(timer.nsecsElapsed()) / 1e6;
    }
    process.kill();
    process.waitForFinished(5000);
    return shown;
}
