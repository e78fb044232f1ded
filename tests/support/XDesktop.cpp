#include "XDesktop.h"

#include "XDriver.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace testing::XDesktop {

QString Unavailable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X server (the test runs under xvfb-run)");
    for (const char *tool : {"xdotool", "xclip"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("needs ") + QLatin1String(tool);
    }
    return XDriver().Problem();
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
    XDriver x;
    const XDriver::WindowId found = x.WaitForWindow(title, ProgramAnswersWithinMs);
    return found ? QString::number(found) : QString();
}

QString WaitForAnotherWindow(const QString &title, const QString &previous) {
    XDriver x;
    const XDriver::WindowId found = x.WaitForWindow(title, ProgramAnswersWithinMs, previous.toULong());
    return found ? QString::number(found) : QString();
}

bool WaitUntilGone(const QString &title) {
    XDriver x;
    return x.WaitUntil([&x, &title] { return x.Windows(title).isEmpty(); }, ProgramAnswersWithinMs);
}

bool StartProgram(QProcess &program, const QString &home, const QProcessEnvironment &extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(extra);
    program.setProcessEnvironment(env);
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary"));
    program.start();
    return program.waitForStarted();
}

QString SanitizerOptionsWith(const QString &option) {
    QStringList options = qEnvironmentVariable("ASAN_OPTIONS").split(u':', Qt::SkipEmptyParts);
    return (options << option).join(u':');
}

QPoint TopLeft(const QString &window) {
    return XDriver().TopLeft(window.toULong());
}

void Click(const QString &window, QPoint spot, int clicks) {
    XDriver().ClickAt(window.toULong(), spot, clicks);
}

void Focus(const QString &window) {
    XDriver().Focus(window.toULong());
}

void Type(const QString &text) {
    XDriver().Type(text);
}

void Key(const QString &keys) {
    XDriver().Keys(keys);
}

QString Clipboard() {
    return Selection(QStringLiteral("clipboard"));
}

QString Selection(const QString &selection, const QString &target) {
    QStringList arguments = {QStringLiteral("-o"), QStringLiteral("-selection"), selection};
    if (!target.isEmpty())
        arguments << QStringLiteral("-t") << target;
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    if (!xclip.waitForFinished(5000)) {
        xclip.kill();
        xclip.waitForFinished();
        return QStringLiteral("<xclip hung>");
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// ---- Under a window manager -------------------------------------------------------------------

QString StartWindowManager(QProcess &manager) {
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return QStringLiteral("needs openbox");
    manager.setProgram(QStringLiteral("openbox"));
    manager.start();
    if (!manager.waitForStarted())
        return QStringLiteral("openbox did not start");
    XDriver x;
    if (!x.WaitUntil([&x] { return !x.Property(x.Root(), "_NET_SUPPORTING_WM_CHECK").isEmpty(); }, 15000))
        return QStringLiteral("openbox did not take over the display");
    return QString();
}

QRect ClientGeometry(const QString &window) {
    return XDriver().Geometry(window.toULong());
}

QRect FrameGeometry(const QString &window) {
    XDriver x;
    const QList<quint32> extents = x.Property(window.toULong(), "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    if (extents.size() != 4)
        return QRect();
    return x.Geometry(window.toULong()).adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

QRect WorkArea() {
    XDriver x;
    const QList<quint32> area = x.Property(x.Root(), "_NET_WORKAREA");
    if (area.size() >= 4)
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    return x.Geometry(x.Root());
}

QImage TopPopup() {
    return XDriver().TopPopup();
}

QString Describe() {
    return XDriver().Describe();
}

void Activate(const QString &window) {
    XDriver x;
    if (!x.Activate(window.toULong()))
        qWarning("the window manager did not hand %s the focus: %s", qPrintable(window), qPrintable(x.Describe()));
}

void ClickAt(QPoint onScreen) {
    XDriver x;
    x.MoveTo(onScreen);
    x.Click();
}

} // namespace testing::XDesktop
