#include "BuildSettings.h"
#include "app/App.h"
#include "mainwindow/Orvalis.h"
#include "platform/MenuBar.h"
#include "platform/Seams.h"
#include "support/LoopbackServer.h"
#include "support/TestCase.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTimer>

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

QUrl local(int port, const QString &path = QString()) {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

// A deadline no exchange with a local server comes near, and a bound halfway to it: a check that
// ends before the bound did not wait for the deadline, which a loaded machine cannot blur.
const int LongDeadlineMs = 120000;
const qint64 FarFromTheDeadlineMs = 30000;

QByteArray requestLine(const QByteArray &request) {
    return request.left(request.indexOf("\r\n"));
}

} // namespace

class UpdateCheckTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void ownVersionIsTheBuilds();
    void publishedVersionDecidesTheOutcome_data();
    void publishedVersionDecidesTheOutcome();
    void newerVersionOffersTheWebSite_data();
    void newerVersionOffersTheWebSite();
    void asksForTheVersionFileOfTheMakersSite_data();
    void asksForTheVersionFileOfTheMakersSite();
    void replyOnAConnectionKeptOpenIsReadAtOnce();
    void redirects_data();
    void redirects();
    void redirectChains_data();
    void redirectChains();
    void silentServerTimesOut();
    void nothingListeningIsAProblem();
    void cleanupTestCase();

private:
    QList<QUrl> configured;
    // The check asks the maker's site; the seam puts a local server in its place.
    Orvalis *mainWindowWithSiteAt(const QUrl &site) {
        configured.clear();
        platform::seams().webSite = [this, site](const QUrl &url) {
            configured << url;
            return site;
        };
        h->createDatabase();
        // Tests of the deadline set their own.
        platform::seams().httpTimeoutMs = LongDeadlineMs;
        return platform::ImplicitInstance<Orvalis>();
    }
};

void UpdateCheckTest::initTestCase() {
    // The local servers are asked directly, whatever proxy the machine running the tests uses.
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        qunsetenv(name);
}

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
    QTest::newRow("1.2.0 equals 1.2") << S::reply("1.2.0") << upToDate("1.2.0");
    QTest::newRow("leading zeros in parts") << S::reply("01.02") << upToDate("01.02");
    QTest::newRow("trailing text ignored") << S::reply("1.2 released 2020\r\nnotes") << upToDate("1.2");
    QTest::newRow("negative") << S::reply("-4") << upToDate("-4");
    QTest::newRow("zero") << S::reply("0") << Problem;
    QTest::newRow("zero point zero") << S::reply("0.0\n") << Problem;
    QTest::newRow("leading number zero") << S::reply("0.0.1") << Problem;
    QTest::newRow("empty body") << S::reply("") << Problem;
    QTest::newRow("text first") << S::reply("version 1.3") << Problem;
    QTest::newRow("error page") << S::reply("<html><body><h1>404 Not Found</h1></body></html>", "404 Not Found",
                                            "text/html")
                                << Problem;
    QTest::newRow("plain-text 404") << S::reply("404 page not found\n", "404 Not Found") << Problem;
    QTest::newRow("version on a server error") << S::reply("1.3", "500 Internal Server Error") << Problem;
    QTest::newRow("no headers at all") << QByteArray("1.3") << Problem;
}

void UpdateCheckTest::publishedVersionDecidesTheOutcome() {
    QFETCH(QByteArray, response);
    QFETCH(QString, message);
    TinyHttpServer server(response);
    QVERIFY(server.port() > 0);
    Orvalis *w = mainWindowWithSiteAt(local(server.port()));
    QCOMPARE(w->_CommandsCheckForNewVersion_Action(), false);
    QCOMPARE(h->takeMessages(), QStringList{message});
    QCOMPARE(h->requests.last().kind, platform::MessageKind::Ok);
    QCOMPARE(h->openedUrls, QList<QUrl>());
    // Qt asks again, on a new connection, when a server hangs up before saying anything.
    QList<QByteArray> requests = server.requests();
    requests.removeAll(QByteArray()); // connections opened ahead and never used
    QVERIFY(!requests.isEmpty());
    for (const QByteArray &request : requests)
        QVERIFY2(request.startsWith("GET /TSYcurrentversion.txt "), request.constData());
}

void UpdateCheckTest::newerVersionOffersTheWebSite_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("yes");
    QTest::newRow("1.3, yes") << QByteArray("1.3\n") << "1.3" << true;
    QTest::newRow("1.3, no") << QByteArray("1.3\r\n") << "1.3" << false;
    QTest::newRow("shown as published") << QByteArray("2.0 beta") << "2.0" << true;
    QTest::newRow("1.25, no") << QByteArray("1.25") << "1.25" << false;
    QTest::newRow("1.10 is past 1.2") << QByteArray("1.10") << "1.10" << true;
    QTest::newRow("third part") << QByteArray("1.2.1") << "1.2.1" << false;
    QTest::newRow("part beyond 64 bits") << QByteArray("1.18446744073709551616") << "1.18446744073709551616" << true;
}

void UpdateCheckTest::newerVersionOffersTheWebSite() {
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QFETCH(bool, yes);
    TinyHttpServer server(TinyHttpServer::reply(body));
    Orvalis *w = mainWindowWithSiteAt(local(server.port()));
    h->answer(yes);
    QCOMPARE(w->_CommandsCheckForNewVersion_Action(), false);
    QCOMPARE(h->takeMessages(), QStringList{newer(shown)});
    QCOMPARE(h->requests.last().kind, platform::MessageKind::YesNo);
    QCOMPARE(h->requests.last().title, QString());
    // The version came over plain http; the page the user is sent to is https all the same.
    const QUrl page(QStringLiteral("https://127.0.0.1:%1/").arg(server.port()));
    QCOMPARE(h->openedUrls, yes ? QList<QUrl>{page} : QList<QUrl>());
}

void UpdateCheckTest::asksForTheVersionFileOfTheMakersSite_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("site root") << "" << QByteArray("/TSYcurrentversion.txt");
    QTest::newRow("site in a folder") << "/tessary/" << QByteArray("/tessary/TSYcurrentversion.txt");
}

void UpdateCheckTest::asksForTheVersionFileOfTheMakersSite() {
    QFETCH(QString, folder);
    QFETCH(QByteArray, path);
    TinyHttpServer server(TinyHttpServer::reply("1.2"));
    Orvalis *w = mainWindowWithSiteAt(local(server.port(), folder));
    QVERIFY(w->CommandsCheckForNewVersion()->Trigger());
    QCOMPARE(h->takeMessages(), QStringList{upToDate("1.2")});

    QCOMPARE(configured, QList<QUrl>{QUrl(QString::fromUtf8(BuildSettings::UpdateUrl))});
    const QList<QByteArray> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QVERIFY2(requestLine(requests[0]).startsWith("GET " + path + " HTTP/1."), requests[0].constData());
    // The port is part of the host a server is asked for.
    const QByteArray host = "\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n";
    QVERIFY2(requests[0].contains(host), requests[0].constData());
}

void UpdateCheckTest::replyOnAConnectionKeptOpenIsReadAtOnce() {
    testing::LoopbackServer server([](testing::LoopbackServer &s, int client) {
        if (s.SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: keep-alive\r\n\r\n1.2"))
            s.Pause(60000);
    });
    Orvalis *w = mainWindowWithSiteAt(local(server.port()));
    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{upToDate("1.2")});
    // Read to the connection's end, it would take the server's minute.
    QVERIFY2(clock.elapsed() < FarFromTheDeadlineMs, qPrintable(QString::number(clock.elapsed())));
}

void UpdateCheckTest::redirects_data() {
    QTest::addColumn<QString>("location"); // %1: this server's port, %2: another's, %3: a TLS server's
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("followed"); // the path asked for next here, if any
    QTest::addColumn<int>("tlsHandshakes");
    QTest::addColumn<int>("bodySize"); // of the redirect itself
    QTest::newRow("within the site") << "/current/TSYcurrentversion.txt" << newer("1.3")
                                     << QByteArray("/current/TSYcurrentversion.txt") << 0 << 0;
    QTest::newRow("same site, absolute") << "http://127.0.0.1:%1/v" << newer("1.3") << QByteArray("/v") << 0 << 0;
    // Larger than any version file the check reads, and never read.
    QTest::newRow("with a 5,000-byte body") << "/current/TSYcurrentversion.txt" << newer("1.3")
                                            << QByteArray("/current/TSYcurrentversion.txt") << 0 << 5000;
    QTest::newRow("plain http elsewhere")
        << "http://127.0.0.1:%2/TSYcurrentversion.txt" << Problem << QByteArray() << 0 << 0;
    // Followed, and the stranger's certificate is refused.
    QTest::newRow("https") << "https://127.0.0.1:%3/TSYcurrentversion.txt" << Problem << QByteArray() << 1 << 0;
    QTest::newRow("endless") << "/TSYcurrentversion.txt" << Problem << QByteArray() << 0 << 0;
}

void UpdateCheckTest::redirects() {
    QFETCH(QString, location);
    QFETCH(QString, message);
    QFETCH(QByteArray, followed);
    QFETCH(int, tlsHandshakes);
    QFETCH(int, bodySize);
    TinyHttpServer elsewhere(TinyHttpServer::reply("1.3"));
    const auto tls = testing::LoopbackServer::Tls(TinyHttpServer::reply("1.3"));
    testing::LoopbackServer server([&](testing::LoopbackServer &s, int client) {
        if (!requestLine(s.requests().last()).startsWith("GET /TSYcurrentversion.txt ")) {
            s.SendAll(client, TinyHttpServer::reply("1.3"));
            return;
        }
        QString to = location;
        to.replace(QLatin1String("%1"), QString::number(s.port()))
            .replace(QLatin1String("%2"), QString::number(elsewhere.port()))
            .replace(QLatin1String("%3"), QString::number(tls->port()));
        s.SendAll(client, "HTTP/1.1 301 Moved Permanently\r\nLocation: " + to.toUtf8() +
                              "\r\nContent-Length: " + QByteArray::number(bodySize) + "\r\nConnection: close\r\n\r\n" +
                              QByteArray(bodySize, 'x'));
    });
    Orvalis *w = mainWindowWithSiteAt(local(server.port()));
    if (message != Problem)
        h->answer(false);
    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{message});
    // Refused, not given up on at the deadline.
    QVERIFY2(clock.elapsed() < FarFromTheDeadlineMs, qPrintable(QString::number(clock.elapsed())));
    // Qt may ask again on a fresh connection when one is closed under it; how often is its affair.
    QByteArrayList paths;
    for (const QByteArray &request : server.requests()) {
        const QByteArray path = requestLine(request).split(' ').value(1);
        // An empty request: a connection Qt opened ahead and never used.
        if (!path.isEmpty() && path != "/TSYcurrentversion.txt" && !paths.contains(path))
            paths << path;
    }
    QCOMPARE(paths, followed.isEmpty() ? QByteArrayList() : QByteArrayList{followed});
    QCOMPARE(elsewhere.connections(), 0);
    QCOMPARE(tls->connections(), tlsHandshakes);
    if (tlsHandshakes > 0)
        QVERIFY(tls->requests().first().startsWith('\x16'));
    QCOMPARE(tls->tlsSessions(), 0);
}

void UpdateCheckTest::redirectChains_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("hops");
    for (const bool tls : {false, true}) {
        for (int hops = 1; hops <= 6; ++hops)
            QTest::addRow("%s, %d redirects", tls ? "https" : "http", hops) << tls << hops;
    }
}

// /TSYcurrentversion.txt leads to /hop1, which leads to /hop2 and so on to the last hop, which holds
// the version file: five redirects are followed, a sixth is not.
void UpdateCheckTest::redirectChains() {
    QFETCH(bool, tls);
    QFETCH(int, hops);
    const QString scheme = tls ? QStringLiteral("https") : QStringLiteral("http");
    int port = 0;
    const auto answer = [hops, scheme, &port](const QByteArray &request) -> QByteArray {
        const QByteArray path = requestLine(request).split(' ').value(1);
        const int at = path == "/TSYcurrentversion.txt" ? 0 : path.startsWith("/hop") ? path.mid(4).toInt() : -1;
        if (at == hops)
            return TinyHttpServer::reply("1.3");
        if (at < 0)
            return TinyHttpServer::reply("", "404 Not Found");
        // Every other hop names the whole address.
        const QByteArray next = "/hop" + QByteArray::number(at + 1);
        const QByteArray location =
            at % 2 ? scheme.toLatin1() + "://127.0.0.1:" + QByteArray::number(port) + next : next;
        return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    };
    std::unique_ptr<testing::LoopbackServer> server;
    if (tls) {
        server = testing::LoopbackServer::Tls(answer);
    } else {
        server = std::make_unique<testing::LoopbackServer>(
            [&answer](testing::LoopbackServer &s, int client) { s.SendAll(client, answer(s.requests().last())); });
    }
    port = server->port();
    // The servers' certificate is trusted for this test alone.
    const QSslConfiguration usual = QSslConfiguration::defaultConfiguration();
    const auto restore = qScopeGuard([usual] { QSslConfiguration::setDefaultConfiguration(usual); });
    QSslConfiguration trusting = usual;
    trusting.addCaCertificate(testing::LoopbackServer::Certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);

    Orvalis *w = mainWindowWithSiteAt(QUrl(scheme + QStringLiteral("://127.0.0.1:%1").arg(port)));
    const bool followed = hops <= 5;
    if (followed)
        h->answer(false);
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{followed ? newer("1.3") : Problem});

    // Each hop asked for in turn, up to the fifth.
    QByteArrayList paths;
    for (const QByteArray &request : tls ? server->tlsRequests() : server->requests()) {
        const QByteArray path = requestLine(request).split(' ').value(1);
        if (!path.isEmpty() && (paths.isEmpty() || paths.last() != path))
            paths << path;
    }
    QByteArrayList expected{"/TSYcurrentversion.txt"};
    for (int hop = 1; hop <= std::min(hops, 5); ++hop)
        expected << "/hop" + QByteArray::number(hop);
    QCOMPARE(paths, expected);
}

void UpdateCheckTest::silentServerTimesOut() {
    Orvalis *w = mainWindowWithSiteAt(QUrl());
    // The deadline must pass while the check is connected to the server. On a loaded machine the
    // connection alone can take longer than a short deadline, so the deadline doubles until a check
    // has reached the server; every check ends with the message, and only after its deadline.
    for (int deadline = 400;; deadline *= 2) {
        TinyHttpServer server(QByteArray(), true);
        const int port = server.port();
        platform::seams().webSite = [port](const QUrl &) {
            return local(port);
        };
        platform::seams().httpTimeoutMs = deadline;

        // Timers go on while the check waits; a second check started by one of them does nothing.
        bool ranMeanwhile = false;
        QTimer::singleShot(50, w, [w, &ranMeanwhile] {
            QCOMPARE(w->_CommandsCheckForNewVersion_Action(), false);
            ranMeanwhile = true;
        });
        QElapsedTimer clock;
        clock.start();
        w->_CommandsCheckForNewVersion_Action();
        const qint64 waited = clock.elapsed();
        QVERIFY(ranMeanwhile);

        QCOMPARE(h->takeMessages(), QStringList{Problem});
        // Not before the deadline (but for the timer rounding to the millisecond), and long before
        // the silent server's minute is over.
        QVERIFY2(waited >= deadline - 50 && waited < FarFromTheDeadlineMs, qPrintable(QString::number(waited)));
        // The server counts a connection once its thread has taken it from the queue.
        if (QTest::qWaitFor([&server] { return server.connections() > 0; }, 1000))
            break;
        QVERIFY2(deadline < 12800, "no check reached the silent server");
    }
}

void UpdateCheckTest::nothingListeningIsAProblem() {
    int port = 0;
    {
        TinyHttpServer closed(QByteArray("unused"));
        port = closed.port();
    }
    Orvalis *w = mainWindowWithSiteAt(local(port));
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{Problem});
    QCOMPARE(h->openedUrls, QList<QUrl>());
}

void UpdateCheckTest::cleanupTestCase() {
    // A transfer the check gave up on under load ends on its own; not with the process cut short.
    QTRY_COMPARE_WITH_TIMEOUT(testing::TransferThreads(), QStringList(), 15000);
}

TESSARY_TEST_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
