#include "XDesktop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace testing::XDesktop {

QString Unavailable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X server (the test runs under xvfb-run)");
    for (const char *tool : {"xdotool", "xclip"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("needs ") + QLatin1String(tool);
    }
    return QString();
}

QString xdotool(const QStringList &arguments, int timeoutMs) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString WaitForWindow(const QString &title) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
        if (!found.isEmpty()) {
            QThread::msleep(400); // let it finish drawing and take the focus
            return found.split(u'\n').last();
        }
        QThread::msleep(100);
    }
    return QString();
}

QPoint TopLeft(const QString &window) {
    QPoint at;
    for (const QString &line :
         xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split(u'\n')) {
        if (line.startsWith(QLatin1String("X=")))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

void Click(const QString &window, QPoint spot, int clicks) {
    const QPoint at = TopLeft(window) + spot;
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(100);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    QThread::msleep(400);
}

void Focus(const QString &window) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(150);
}

void Type(const QString &text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void Key(const QString &keys) {
    xdotool({QStringLiteral("key"), keys});
    QThread::msleep(300);
}

QString Clipboard() {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForFinished(5000))
        return QStringLiteral("<xclip hung>");
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

} // namespace testing::XDesktop
