// While the update check waits for the site, the keyboard reaches no window; what was typed
// meanwhile arrives once the wait is over, before the check's message. Runs on a real X server: only
// there does typing come in through the window system the way a user's does.
#include "mainwindow/Orvalis.h"
#include "platform/Seams.h"
#include "support/LoopbackServer.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QLineEdit>

#include <atomic>
#include <future>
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
    // The site answers only once the typing has reached the X server, which hands it to the
    // program at once: the keys are in the program's hands while the check still waits.
    std::promise<void> asked;
    std::promise<void> typed;
    std::shared_future<void> typedDone = typed.get_future().share();
    std::atomic<bool> first{true};
    testing::LoopbackServer site([&asked, &first, typedDone](testing::LoopbackServer &server, int client) {
        if (first.exchange(false))
            asked.set_value();
        typedDone.wait();
        server.SendAll(client, testing::LoopbackServer::Reply("1.2"));
    });
    platform::seams().webSite = [&site](const QUrl &) {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(site.port()));
    };
    // Far beyond what the exchange takes: the check ends with the site's answer, not its deadline.
    platform::seams().httpTimeoutMs = 120000;
    h->createDatabase();
    Orvalis *w = platform::ImplicitInstance<Orvalis>();

    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Typing target"));
    field.show();
    field.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    QVERIFY(field.hasFocus());

    // What the field holds once the typing has reached the program and the check still waits (this
    // is asked before the site answers), and when the check's message comes.
    QString duringTheWait = QStringLiteral("not asked");
    std::thread typist([&asked, &typed, &field, &duringTheWait] {
        asked.get_future().wait(); // the check waits for the site now
        testing::XDesktop::Type(QStringLiteral("abc"));
        QMetaObject::invokeMethod(&field, [&field, &duringTheWait] { duringTheWait = field.text(); });
        typed.set_value();
    });
    QString atTheMessage = QStringLiteral("no message");
    const auto answer = platform::seams().messageBox;
    platform::seams().messageBox = [&](const platform::MessageRequest &request) {
        atTheMessage = field.text();
        return answer(request);
    };
    w->_CommandsCheckForNewVersion_Action();
    typist.join();
    QCOMPARE(h->takeMessages().size(), 1);
    QCOMPARE(duringTheWait, QString());
    QCOMPARE(atTheMessage, QStringLiteral("abc"));
    QCOMPARE(field.text(), QStringLiteral("abc"));
}

void UpdateWaitTest::cleanupTestCase() {
    // A transfer the check gave up on under load ends on its own; not with the process cut short.
    QTRY_COMPARE_WITH_TIMEOUT(testing::TransferThreads(), QStringList(), 15000);
}

TESSARY_TEST_MAIN(UpdateWaitTest)
#include "tst_updatewait.moc"
