// While the update check waits for the site, the keyboard reaches no window; what was typed
// meanwhile arrives once the check is over. Runs on a real X server: only there does typing come
// in through the window system the way a user's does.
#include "mainwindow/Orvalis.h"
#include "platform/Seams.h"
#include "support/LoopbackServer.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QLineEdit>

#include <atomic>
#include <thread>

class UpdateWaitTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void typingWaitsForTheCheck();
    void cleanupTestCase();
};

void UpdateWaitTest::typingWaitsForTheCheck() {
    if (const QString why = testing::XDesktop::Unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the xcb platform");
    testing::LoopbackServer silent([](testing::LoopbackServer &server, int) { server.Pause(60000); });
    platform::seams().webSite = [&silent](const QUrl &) {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.port()));
    };
    platform::seams().httpTimeoutMs = 2500;
    h->createDatabase();
    Orvalis *w = platform::ImplicitInstance<Orvalis>();

    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Typing target"));
    field.show();
    field.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    QVERIFY(field.hasFocus());

    std::atomic<bool> typed{false};
    std::thread typist([&typed] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testing::XDesktop::Type(QStringLiteral("abc"));
        typed = true;
    });
    w->_CommandsCheckForNewVersion_Action();
    typist.join();
    QVERIFY(typed);
    QCOMPARE(field.text(), QString());
    QCOMPARE(h->takeMessages().size(), 1);

    QTRY_COMPARE(field.text(), QStringLiteral("abc"));
}

void UpdateWaitTest::cleanupTestCase() {
    // A transfer the check gave up on under load ends on its own; not with the process cut short.
    QTRY_COMPARE_WITH_TIMEOUT(testing::TransferThreads(), QStringList(), 15000);
}

TESSARY_TEST_MAIN(UpdateWaitTest)
#include "tst_updatewait.moc"
