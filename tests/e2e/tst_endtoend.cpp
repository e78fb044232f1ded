#include "support/TestCase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QThread>

// Where the controls sit in the main window, counted from its top left corner (menu bar included).
namespace MainWindowSpots {
const QPoint Quit(25, 45);
const QPoint New(277, 45);
const QPoint Delete(368, 45);
const QPoint TelephoneTab(210, 111);
const QPoint FirstRow(100, 167);
} // namespace MainWindowSpots

class EndToEndTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void aWholeSessionThroughKeyboardAndMouse();

private:
    QString xdotool(const QStringList &arguments, int timeoutMs = 15000);
    QString waitForWindow(const QString &title);
    QRect geometry(const QString &window);
    void click(const QString &window, QPoint spot, int clicks = 1);
    void focus(const QString &window);
    void type(const QString &text);
    void key(const QString &keys);
    QString clipboard();
    void startProgram();

    QProcess m_program;
};

void EndToEndTest::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (the test runs under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("needs xdotool");
}

QString EndToEndTest::xdotool(const QStringList &arguments, int timeoutMs) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString EndToEndTest::waitForWindow(const QString &title) {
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

QRect EndToEndTest::geometry(const QString &window) {
    const QStringList lines =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split(u'\n');
    QRect rect;
    for (const QString &line : lines) {
        const QString value = line.section(u'=', 1);
        if (line.startsWith(QLatin1String("X=")))
            rect.moveLeft(value.toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            rect.moveTop(value.toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            rect.setWidth(value.toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            rect.setHeight(value.toInt());
    }
    return rect;
}

void EndToEndTest::click(const QString &window, QPoint spot, int clicks) {
    const QPoint at = geometry(window).topLeft() + spot;
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(100);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    QThread::msleep(400);
}

void EndToEndTest::focus(const QString &window) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(150);
}

void EndToEndTest::type(const QString &text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void EndToEndTest::key(const QString &keys) {
    xdotool({QStringLiteral("key"), keys});
    QThread::msleep(300);
}

QString EndToEndTest::clipboard() {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForFinished(5000))
        return QStringLiteral("<xclip hung>");
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

void EndToEndTest::startProgram() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), h->home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), h->home() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h->home() + QStringLiteral("/.config"));
    m_program.setProcessEnvironment(env);
    m_program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary"));
    m_program.start();
    QVERIFY(m_program.waitForStarted());
}

void EndToEndTest::aWholeSessionThroughKeyboardAndMouse() {
    using namespace MainWindowSpots;
    startProgram();

    // Log in.
    QString login = waitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    focus(login);
    type(QStringLiteral("5079"));
    key(QStringLiteral("Return"));
    const QString main = waitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!main.isEmpty());
    QString tips = waitForWindow(QStringLiteral("Tips Of The Day"));
    QVERIFY(!tips.isEmpty());
    focus(tips);
    key(QStringLiteral("Return")); // Close is its default button

    // A password entry, its password put on the clipboard with the tick.
    click(main, New);
    QString editor = waitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    focus(editor); // the first field takes the focus
    type(QStringLiteral("My bank"));
    key(QStringLiteral("Tab"));
    type(QStringLiteral("bank.example"));
    key(QStringLiteral("Tab"));
    type(QStringLiteral("alice"));
    key(QStringLiteral("Tab"));
    type(QStringLiteral("s3cret-pw"));
    click(editor, QPoint(16 + 37, 107 + 42)); // the clipboard tick
    QTRY_COMPARE(clipboard(), QStringLiteral("s3cret-pw"));
    focus(editor);
    key(QStringLiteral("Return"));
    QTRY_VERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("^Data Insert Window$")})
                    .isEmpty());

    // A telephone entry.
    click(main, TelephoneTab);
    click(main, New);
    editor = waitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    focus(editor); // the first field takes the focus
    type(QStringLiteral("Bob"));
    key(QStringLiteral("Tab"));
    type(QStringLiteral("1 Main St"));
    key(QStringLiteral("Tab"));
    type(QStringLiteral("bob@mail.example"));
    key(QStringLiteral("Tab"));
    type(QStringLiteral("0123"));
    key(QStringLiteral("Return"));
    QThread::msleep(500);

    // Edit it: a double-click opens it, the name is replaced.
    click(main, FirstRow, 2);
    editor = waitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    focus(editor); // the first field takes the focus
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("Robert"));
    key(QStringLiteral("Return"));
    QThread::msleep(500);

    // Delete the password entry, answering Yes.
    click(main, QPoint(TelephoneTab.x() - 135, TelephoneTab.y()));
    click(main, FirstRow);
    click(main, Delete);
    const QString question = waitForWindow(QStringLiteral(" "));
    QVERIFY(!question.isEmpty());
    focus(question);
    key(QStringLiteral("Return"));
    QThread::msleep(500);

    // Lock: the clipboard is emptied and the login window is back.
    focus(main);
    key(QStringLiteral("ctrl+l"));
    login = waitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    QCOMPARE(clipboard(), QString());
    focus(login);
    type(QStringLiteral("5079"));
    key(QStringLiteral("Return"));
    const QString mainAgain = waitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!mainAgain.isEmpty());
    tips = waitForWindow(QStringLiteral("Tips Of The Day"));
    focus(tips);
    key(QStringLiteral("Return"));

    // Quit from the toolbar.
    click(mainAgain, Quit);
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);

    QCOMPARE(h->query(QStringLiteral("SELECT c1, info1 FROM tessary")), QList<QStringList>());
    QCOMPARE(h->query(QStringLiteral("SELECT c2, tname1, tadd1, temail1, thomephone1, tmobile1 FROM telephone")),
             (QList<QStringList>{{"1", "Robert", "1 Main St", "bob@mail.example", "0123", ""}}));
    QFile prefs(h->prefsFile());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QCOMPARE(prefs.readAll(), QByteArray("1\n1101\n634\n13\n"));
    QCOMPARE(clipboard(), QString());
    // Nothing secret was printed.
    const QByteArray output = m_program.readAllStandardOutput() + m_program.readAllStandardError();
    QVERIFY2(!output.contains("s3cret-pw") && !output.contains("5079"), output.constData());
}

TESSARY_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
