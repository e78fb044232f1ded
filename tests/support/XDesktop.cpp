/*
 * Turns the test-facing calls on decimal window ids into XDriver calls, each on a fresh XDriver
 * connection that closes when the call returns. Ids go out through QString::number and come back
 * through toULong or id(), so text that does not parse becomes window 0. Waits run through
 * XDriver::WaitUntil with ProgramAnswersWithinMs, except the window manager's takeover, which gets
 * 15 seconds. The window-manager part reads EWMH properties of the root and of windows, and the
 * pixel helpers judge XDriver::Picture snapshots.
 */
#include "XDesktop.h"

#include "XDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

namespace testing::XDesktop {

// DISPLAY is checked first so no connection is tried without one; otherwise the driver's own
// problem text, empty when it connected and found XTest, is the answer.
QString Unavailable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X server (the test runs under xvfb-run)");
    return XDriver().Problem();
}

QStringList Windows(const QString &title, bool shownOnly) {
    QStringList found;
    for (const XDriver::WindowId window : XDriver().Windows(title, shownOnly))
        found << QString::number(window);
    return found;
}

QString WaitForWindow(const QString &title) {
    XDriver x;
    const XDriver::WindowId found = x.WaitForWindow(title, ProgramAnswersWithinMs);
    return found ? QString::number(found) : QString();
}

// The previous id is parsed back to a number and passed as the window to skip, so an empty
// `previous` skips window 0.
QString WaitForAnotherWindow(const QString &title, const QString &previous) {
    XDriver x;
    const XDriver::WindowId found = x.WaitForWindow(title, ProgramAnswersWithinMs, previous.toULong());
    return found ? QString::number(found) : QString();
}

bool WaitUntilGone(const QString &title) {
    XDriver x;
    // Each look lists the shown windows of the title anew, so the wait ends only when none is left
    // at the same moment.
    return x.WaitUntil([&x, &title] { return x.Windows(title).isEmpty(); }, ProgramAnswersWithinMs);
}

// The program gets the test's environment with xcb forced, HOME and both XDG folders under `home`;
// `extra` goes in last, so its values win over these.
bool StartProgram(QProcess &program, const QString &home, const QProcessEnvironment &extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(extra);
    program.setProcessEnvironment(env);
    // The program is expected beside the test executable.
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary"));
    program.start();
    return program.waitForStarted();
}

QString SanitizerOptionsWith(const QString &option) {
    // Empty parts are dropped, so an unset ASAN_OPTIONS gives just `option`, and "a:b" with "c"
    // gives "a:b:c".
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

bool Resize(const QString &window, QSize size) {
    return XDriver().Resize(window.toULong(), size, ProgramAnswersWithinMs);
}

QString Selection(const QString &selection, const QString &target) {
    // Selection names are upper-cased into X atom names, so "clipboard" asks for CLIPBOARD; no
    // target asks for UTF8_STRING.
    const std::optional<QByteArray> contents = XDriver().Selection(
        selection.toUpper().toLatin1().constData(), target.isEmpty() ? "UTF8_STRING" : target.toLatin1().constData());
    // A timed-out request gets a marker text instead of "", which keeps it apart from a selection
    // nobody owns.
    return contents ? QString::fromUtf8(*contents) : QStringLiteral("<no answer from the selection's owner>");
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
    // Openbox counts as running once the root carries _NET_SUPPORTING_WM_CHECK, the property a
    // window manager sets when it manages the display.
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
    // Extents are left, right, top, bottom, so left and top grow the rectangle up and left: a
    // 100x50 client at (10,30) with extents 1,1,20,1 gives a frame of 102x71 at (9,10).
    return x.Geometry(window.toULong()).adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

QRect WorkArea() {
    XDriver x;
    const QList<quint32> area = x.Property(x.Root(), "_NET_WORKAREA");
    // The first four values describe desktop 0; without them the whole root stands in for the work
    // area.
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

// The login window gets the keyboard before typing, so the keys cannot go elsewhere; success is
// the main window's id, "" when it never showed.
QString LogIn(const QString &loginWindow, const QString &password) {
    Focus(loginWindow);
    Type(password);
    Key(QStringLiteral("Return"));
    return WaitForWindow(QStringLiteral("Tessary"));
}

void Activate(const QString &window) {
    XDriver x;
    if (!x.Activate(window.toULong()))
        qWarning("the window manager did not hand %s the focus: %s", qPrintable(window), qPrintable(x.Describe()));
}

void ClickAt(QPoint onScreen) {
    XDriver x;
    // The pointer moves first and the click lands wherever it then is, in screen coordinates.
    x.MoveTo(onScreen);
    x.Click();
}

bool Shown(const QString &window) {
    return XDriver().IsShown(id(window));
}

bool Listed(const QString &window) {
    return XDriver().IsListed(id(window));
}

QList<quint32> Stacking() {
    QList<quint32> order;
    for (const XDriver::WindowId window : XDriver().StackingOrder())
        order << quint32(window);
    return order;
}

bool Above(const QString &upper, const QString &lower) {
    const QList<quint32> order = Stacking();
    // Both windows must be in the stacking list, which runs bottom to top, so the upper one has
    // the larger index.
    const qsizetype u = order.indexOf(id(upper));
    const qsizetype l = order.indexOf(id(lower));
    return u >= 0 && l >= 0 && u > l;
}

quint32 TransientFor(const QString &window) {
    return quint32(XDriver().TransientFor(id(window)));
}

quint32 Active() {
    return quint32(XDriver().ActiveWindow());
}

namespace {

// Shares the caller's connection, so the repeated looks of WaitForDarkPixels do not open one each.
int darkPixels(XDriver &driver, const QString &window, const QRect &area) {
    const QImage picture = driver.Picture(id(window), area);
    if (picture.isNull())
        return -1;
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 100;
    return dark;
}

} // namespace

int DarkPixels(const QString &window, const QRect &area) {
    XDriver x;
    return darkPixels(x, window, area);
}

QString WaitForDarkPixels(const QString &window, const QRect &area, const std::function<bool(int)> &wanted) {
    QElapsedTimer waited;
    waited.start();
    QStringList seen;
    // Starting at -2, a value no count takes, means the first count is always recorded, even -1.
    int last = -2; // DarkPixels gives -1 for a window it cannot read
    XDriver x;
    const bool shown = x.WaitUntil(
        [&] {
            const int dark = darkPixels(x, window, area);
            // Only changes are recorded, so the failure message lists the counts the area went
            // through, not every look.
            if (dark != last)
                seen << QString::number(dark);
            last = dark;
            return wanted(dark);
        },
        ProgramAnswersWithinMs);
    // The wait's own answer decides, so the picture judged true is not judged a second time.
    return shown ? QString()
                 : QStringLiteral("dark pixels went %1 in %2 ms; %3")
                       .arg(seen.join(QStringLiteral(", ")))
                       .arg(waited.elapsed())
                       .arg(x.Describe());
}

bool Painted(const QString &window) {
    const QImage picture = XDriver().Picture(id(window));
    if (picture.isNull())
        return false;
    // Alpha is masked off so only the colour is compared; any pixel unlike the top-left one means
    // something was drawn.
    const QRgb first = picture.pixel(0, 0) & 0xFFFFFF;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != first)
                return true;
    return false;
}

bool ClickWhenSettled(const QString &window, QPoint spot, int clicks) {
    XDriver x;
    // Each look opens new connections through WorkArea, FrameGeometry and Painted; the frame must
    // lie inside the work area and the window must be drawn.
    const auto settled = [&window] {
        return WorkArea().contains(FrameGeometry(window)) && Painted(window);
    };
    if (!x.WaitUntil(settled, ProgramAnswersWithinMs))
        return false;
    // The spot is relative to the window, and the click goes through the same connection that
    // waited.
    x.ClickAt(id(window), spot, clicks);
    return true;
}

} // namespace testing::XDesktop
