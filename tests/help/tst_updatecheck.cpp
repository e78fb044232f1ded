#include "BuildSettings.h"
#include "app/App.h"
#include "mainwindow/Orvalis.h"
#include "platform/MenuBar.h"
#include "platform/Seams.h"
#include "support/LoopbackServer.h"
#include "support/TestCase.h"

#include <QElapsedTimer>
#include <QTimer>

#include <thread>

namespace {

// A server that answers every request with the same bytes; a silent one accepts and never answers.
struct TinyHttpServer : testing::LoopbackServer {
    explicit TinyHttpServer(QByteArray response, bool silent = false)
        : LoopbackServer([response = std::move(response), silent](LoopbackServer &server, int client) {
              if (silent)
                  server.Pause(60000);
              else
                  server.SendAll(client, response);
          }) {}

    static QByteArray reply(const QByteArray &body, const QByteArray &status = "200 OK",
                            const QByteArray &type = "text/plain") {
        return Reply(body, status, type);
    }
};

const QString Problem = QStringLiteral("There was a problem communicating with the website - please try again later.");

QString upToDate(const QString &published) {
    return QStringLiteral("Your version is 1.2\nCurrent version is ") + published +
           QStringLiteral("\n\nYou're currently up to date with Tessary!");
}

QString newer(const QString &published) {
    return QStringLiteral("Version ") + published +
           QStringLiteral(" is available.\nYou are currently running version 1.2\n\nDownload the new version of "
                          "Tessary?");
}

QUrl downloadPage() {
    QString address = QStringLiteral("http://") + QString::fromUtf8(BuildSettings::UpdateHost);
    if (BuildSettings::UpdatePort != 80)
        address += QStringLiteral(":%1").arg(BuildSettings::UpdatePort);
    return QUrl(address + QStringLiteral("/"));
}

} // namespace

class UpdateCheckTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void ownVersionIsTheBuilds();
    void publishedVersionDecidesTheOutcome_data();
    void publishedVersionDecidesTheOutcome();
    void newerVersionOffersTheWebSite_data();
    void newerVersionOffersTheWebSite();
    void asksForTheVersionFileOfTheMakersSite();
    void silentServerTimesOut();
    void nothingListeningIsAProblem();

private:
    QList<QUrl> asked;
    // The check asks the maker's host; the seam sends it to the local server instead.
    Orvalis *mainWindowAskingLocalPort(int port) {
        asked.clear();
        platform::seams().redirectHttp = [this, port](const QUrl &url) {
            asked << url;
            QUrl local(url);
            local.setHost(QStringLiteral("127.0.0.1"));
            local.setPort(port);
            return local;
        };
        h->createDatabase();
        return platform::ImplicitInstance<Orvalis>();
    }
};

void UpdateCheckTest::ownVersionIsTheBuilds() {
    // The texts below are written for 1.2, the project's version.
    QCOMPARE(App::Instance()->MajorVersion(), 1);
    QCOMPARE(App::Instance()->MinorVersion(), 2);
}

void UpdateCheckTest::publishedVersionDecidesTheOutcome_data() {
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("message");
    using S = TinyHttpServer;
    QTest::newRow("same version") << S::reply("1.2") << upToDate("1.2");
    QTest::newRow("older version") << S::reply("1.1\n") << upToDate("1.1");
    QTest::newRow("1.10 reads as 1.1") << S::reply("1.10") << upToDate("1.1");
    QTest::newRow("trailing text ignored") << S::reply("1.2 released 2020\r\nnotes") << upToDate("1.2");
    QTest::newRow("negative") << S::reply("-4") << upToDate("-4");
    QTest::newRow("zero") << S::reply("0") << Problem;
    QTest::newRow("zero point zero") << S::reply("0.0\n") << Problem;
    QTest::newRow("empty body") << S::reply("") << Problem;
    QTest::newRow("text first") << S::reply("version 1.3") << Problem;
    QTest::newRow("error page") << S::reply("<html><body><h1>404 Not Found</h1></body></html>", "404 Not Found",
                                            "text/html")
                                << Problem;
    QTest::newRow("no headers at all") << QByteArray("1.3") << Problem;
}

void UpdateCheckTest::publishedVersionDecidesTheOutcome() {
    QFETCH(QByteArray, response);
    QFETCH(QString, message);
    TinyHttpServer server(response);
    QVERIFY(server.port() > 0);
    Orvalis *w = mainWindowAskingLocalPort(server.port());
    QCOMPARE(w->_CommandsCheckForNewVersion_Action(), false);
    QCOMPARE(h->takeMessages(), QStringList{message});
    QCOMPARE(h->requests.last().kind, platform::MessageKind::Ok);
    QCOMPARE(h->openedUrls, QList<QUrl>());
    QCOMPARE(server.requests().size(), 1);
}

void UpdateCheckTest::newerVersionOffersTheWebSite_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("yes");
    QTest::newRow("1.3, yes") << QByteArray("1.3\n") << "1.3" << true;
    QTest::newRow("1.3, no") << QByteArray("1.3\r\n") << "1.3" << false;
    QTest::newRow("2, yes") << QByteArray("2.0 beta") << "2" << true;
    QTest::newRow("1.25, no") << QByteArray("1.25") << "1.25" << false;
}

void UpdateCheckTest::newerVersionOffersTheWebSite() {
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QFETCH(bool, yes);
    TinyHttpServer server(TinyHttpServer::reply(body));
    Orvalis *w = mainWindowAskingLocalPort(server.port());
    h->answer(yes);
    QCOMPARE(w->_CommandsCheckForNewVersion_Action(), false);
    QCOMPARE(h->takeMessages(), QStringList{newer(shown)});
    QCOMPARE(h->requests.last().kind, platform::MessageKind::YesNo);
    QCOMPARE(h->requests.last().title, QString());
    QCOMPARE(h->openedUrls, yes ? QList<QUrl>{downloadPage()} : QList<QUrl>());
}

void UpdateCheckTest::asksForTheVersionFileOfTheMakersSite() {
    TinyHttpServer server(TinyHttpServer::reply("1.2"));
    Orvalis *w = mainWindowAskingLocalPort(server.port());
    QVERIFY(w->CommandsCheckForNewVersion()->Trigger());
    QCOMPARE(h->takeMessages(), QStringList{upToDate("1.2")});

    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].scheme(), QStringLiteral("http"));
    QCOMPARE(asked[0].host(), QString::fromUtf8(BuildSettings::UpdateHost));
    QCOMPARE(asked[0].port(80), BuildSettings::UpdatePort);
    QCOMPARE(asked[0].path(), QStringLiteral("/TSYcurrentversion.txt"));
    const QList<QByteArray> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QVERIFY2(requests[0].startsWith("GET /TSYcurrentversion.txt HTTP/1."), requests[0].constData());
}

void UpdateCheckTest::silentServerTimesOut() {
    TinyHttpServer server(QByteArray(), true);
    Orvalis *w = mainWindowAskingLocalPort(server.port());
    platform::seams().httpTimeoutMs = 400;

    // The wait runs no event loop: nothing queued before the check runs before it ends.
    bool ranMeanwhile = false;
    QTimer::singleShot(0, [&ranMeanwhile] { ranMeanwhile = true; });
    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    const qint64 waited = clock.elapsed();
    QVERIFY(!ranMeanwhile);
    QCoreApplication::processEvents();
    QVERIFY(ranMeanwhile);

    QCOMPARE(h->takeMessages(), QStringList{Problem});
    QVERIFY2(waited >= 350 && waited < 4000, qPrintable(QString::number(waited)));
    QCOMPARE(server.requests().size(), 1);
}

void UpdateCheckTest::nothingListeningIsAProblem() {
    int port = 0;
    {
        TinyHttpServer closed(QByteArray("unused"));
        port = closed.port();
    }
    Orvalis *w = mainWindowAskingLocalPort(port);
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{Problem});
    QCOMPARE(h->openedUrls, QList<QUrl>());
}

TESSARY_TEST_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
