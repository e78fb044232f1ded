// The update check against a server that floods, drips, cannot be looked up or shows a certificate
// nobody vouches for: it ends within its five seconds, says that the site could not be reached, and
// holds no more than a small reply.
#include "BuildSettings.h"
#include "mainwindow/Orvalis.h"
#include "platform/Application.h"
#include "platform/Http.h"
#include "platform/MenuBar.h"
#include "platform/Seams.h"
#include "support/LoopbackServer.h"
#include "support/TestCase.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>

#include <dlfcn.h>
#include <netdb.h>
#include <sys/resource.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

const QString Problem = QStringLiteral("There was a problem communicating with the website - please try again later.");
const QString UpToDate =
    QStringLiteral("Your version is 1.2\nCurrent version is 1.2\n\nYou're currently up to date with Tessary!");
const qint64 HundredMegabytes = 100 * 1024 * 1024;

// Names whose lookups this test answers itself; every other name goes to the system. Every name
// ending in the hanging one hangs (each test takes its own: Qt keeps the answers it got).
const char *const HangingName = "hanging.tessary.test";
const char *const UnknownName = "unknown.tessary.test";

// A name server that does not answer until the test lets it.
struct HangingLookup {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    int asked = 0;
};

HangingLookup &hangingLookup() {
    static HangingLookup lookup;
    return lookup;
}

// Lookups of the hanging names hang until released.
void hangLookups() {
    HangingLookup &lookup = hangingLookup();
    const std::lock_guard<std::mutex> lock(lookup.mutex);
    lookup.release = false;
    lookup.asked = 0;
}

// Lets every lookup of the hanging names answer from now on; whether one had been asked.
bool releaseHangingLookup() {
    HangingLookup &lookup = hangingLookup();
    bool asked = false;
    {
        const std::lock_guard<std::mutex> lock(lookup.mutex);
        asked = lookup.asked > 0;
        lookup.release = true;
    }
    lookup.released.notify_all();
    return asked;
}

// A deadline no exchange with a local server comes near, and a bound halfway to it: a check that
// ends before the bound did not wait for the deadline, which a loaded machine cannot blur.
const int LongDeadlineMs = 120000;
const qint64 FarFromTheDeadlineMs = 30000;

// How much later than due a loaded machine may let the program run: under a load of 20 a thread
// that wakes waits for a core a few scheduler periods (tens of milliseconds), not a second.
const qint64 SchedulingSlackMs = 250;

} // namespace

// Stands in for the C library's lookup, which Qt's resolver threads call, so that a name server
// that never answers needs no name server at all.
extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result) {
    using Lookup = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    static const auto system = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && std::strcmp(node, UnknownName) == 0)
        return EAI_NONAME;
    if (node && QByteArray(node).endsWith(HangingName)) {
        HangingLookup &lookup = hangingLookup();
        std::unique_lock<std::mutex> lock(lookup.mutex);
        ++lookup.asked;
        lookup.released.wait_for(lock, std::chrono::seconds(60), [&lookup] { return lookup.release; });
        return system("127.0.0.1", service, hints, result);
    }
    return system(node, service, hints, result);
}

namespace {

// A server that answers one way. Every loop is bounded by a byte count or by the test dropping it.
struct HostileServer : testing::LoopbackServer {
    enum class Mode { Answer, FloodBody, FloodUndeclaredBody, FloodHeaders, Drip };

    explicit HostileServer(Mode mode)
        : LoopbackServer([mode](LoopbackServer &server, int client) { answer(server, client, mode); }) {}

    static void answer(LoopbackServer &server, int client, Mode mode) {
        switch (mode) {
        case Mode::Answer:
            server.SendAll(client, "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n1.2");
            break;
        case Mode::FloodBody:
        case Mode::FloodUndeclaredBody: {
            // A version file whose first line says 1.3, followed by a hundred megabytes.
            const QByteArray length = mode == Mode::FloodBody
                                          ? "Content-Length: " + QByteArray::number(HundredMegabytes) + "\r\n"
                                          : QByteArray();
            if (!server.SendAll(client, "HTTP/1.0 200 OK\r\n" + length + "\r\n"))
                break;
            const QByteArray chunk = QByteArray("1.3\n").repeated(16 * 1024);
            for (qint64 total = 0; total < HundredMegabytes && server.SendAll(client, chunk); total += chunk.size()) {
            }
            break;
        }
        case Mode::FloodHeaders: {
            if (!server.SendAll(client, "HTTP/1.0 200 OK\r\n"))
                break;
            const QByteArray header = "X-Filler: " + QByteArray(1000, 'a') + "\r\n";
            const QByteArray chunk = header.repeated(64);
            for (qint64 total = 0; total < HundredMegabytes && server.SendAll(client, chunk); total += chunk.size()) {
            }
            break;
        }
        case Mode::Drip:
            for (const char byte : QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n1.3")) {
                if (!server.SendAll(client, QByteArray(1, byte)))
                    break;
                server.Pause(1000);
            }
            break;
        }
    }
};

qint64 peakMemoryKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QUrl site(const QString &host, int port) {
    return QUrl(QStringLiteral("http://%1:%2").arg(host).arg(port));
}

} // namespace

class UpdateServerTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void hostileServerIsCutOffAtTheDeadline_data();
    void hostileServerIsCutOffAtTheDeadline();
    void hangingNameLookupIsAbandonedAtTheDeadline();
    void messageComesWithinFiveSecondsOfTheClick_data();
    void messageComesWithinFiveSecondsOfTheClick();
    void namesAreLookedUp_data();
    void namesAreLookedUp();
    void certificateNobodyVouchesForIsAProblem();
    void systemProxyIsUsed();
    void proxyLookupWithoutAnAnswerConnectsNowhere_data();
    void proxyLookupWithoutAnAnswerConnectsNowhere();
    void givenUpProxyQueriesAreCounted();
    void builtInExampleSiteIsUnreachable();
    void cleanupTestCase();

private:
    Orvalis *mainWindowWithSiteAt(const QUrl &url) {
        platform::seams().webSite = [url](const QUrl &) {
            return url;
        };
        h->createDatabase();
        return platform::ImplicitInstance<Orvalis>();
    }
};

void UpdateServerTest::initTestCase() {
    // The local servers are asked directly, whatever proxy the machine running the tests uses.
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        qunsetenv(name);
}

void UpdateServerTest::hostileServerIsCutOffAtTheDeadline_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("waitsTheWholeTime");
    QTest::newRow("100 MB body") << int(HostileServer::Mode::FloodBody) << false;
    QTest::newRow("100 MB body, length not given") << int(HostileServer::Mode::FloodUndeclaredBody) << false;
    QTest::newRow("100 MB of headers") << int(HostileServer::Mode::FloodHeaders) << false;
    QTest::newRow("one byte a second") << int(HostileServer::Mode::Drip) << true;
}

void UpdateServerTest::hostileServerIsCutOffAtTheDeadline() {
    QFETCH(int, mode);
    QFETCH(bool, waitsTheWholeTime);
    auto dropped = std::make_unique<HostileServer>(HostileServer::Mode(mode));
    HostileServer &server = *dropped;
    QVERIFY(server.port() > 0);
    Orvalis *w = mainWindowWithSiteAt(site(QStringLiteral("127.0.0.1"), server.port()));

    const qint64 memoryBefore = peakMemoryKb();
    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    const qint64 took = clock.elapsed();

    QCOMPARE(h->takeMessages(), QStringList{Problem});
    // Never asked twice; on a loaded machine the deadline may come before the connection.
    QVERIFY(server.connections() <= 1);
    QVERIFY2(took < 6500, qPrintable(QString::number(took)));
    if (waitsTheWholeTime)
        QVERIFY2(took >= 4500, qPrintable(QString::number(took)));
    // The reply is read up to a small bound, then the connection is dropped.
    QVERIFY2(server.bytesSent() < HundredMegabytes, qPrintable(QString::number(server.bytesSent())));
    QVERIFY2(peakMemoryKb() - memoryBefore < 32 * 1024,
             qPrintable(QStringLiteral("grew by %1 kB").arg(peakMemoryKb() - memoryBefore)));
    // A flood can hold Qt's reading thread past the deadline, but not past the server's end.
    dropped.reset();
    QTRY_COMPARE_WITH_TIMEOUT(testing::TransferThreads(), QStringList(), 5000);
}

void UpdateServerTest::hangingNameLookupIsAbandonedAtTheDeadline() {
    HostileServer server{HostileServer::Mode::Answer};
    Orvalis *w = mainWindowWithSiteAt(site(QString::fromLatin1(HangingName), server.port()));
    hangLookups();

    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    const qint64 took = clock.elapsed();

    QCOMPARE(h->takeMessages(), QStringList{Problem});
    QVERIFY2(took >= 4500 && took < 6500, qPrintable(QString::number(took)));
    QVERIFY(releaseHangingLookup());
    // The abandoned lookup's late answer reaches nobody. A second check of the same name gets its
    // answer only after that one (the same lookup, or its cached result, on the same thread), so by
    // the time it has been served the first check had every chance to connect.
    platform::seams().httpTimeoutMs = LongDeadlineMs;
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{UpToDate});
    QCOMPARE(server.connections(), 1);
    QCOMPARE(server.requests().size(), 1);
}

void UpdateServerTest::messageComesWithinFiveSecondsOfTheClick_data() {
    QTest::addColumn<QString>("hangs");
    QTest::newRow("proxy set-up: the proxy script never comes") << "pac";
    QTest::newRow("name lookup") << "lookup";
    QTest::newRow("TLS handshake") << "tls";
    QTest::newRow("100 MB of headers") << "headers";
    QTest::newRow("one byte a second") << "drip";
}

// From the click on Check For Update to the message, whatever holds the exchange up.
void UpdateServerTest::messageComesWithinFiveSecondsOfTheClick() {
    QFETCH(QString, hangs);
    auto silent =
        std::make_unique<testing::LoopbackServer>([](testing::LoopbackServer &server, int) { server.Pause(60000); });
    auto flood = std::make_unique<HostileServer>(hangs == u"drip" ? HostileServer::Mode::Drip
                                                                  : HostileServer::Mode::FloodHeaders);
    QUrl url = site(QStringLiteral("127.0.0.1"), flood->port());
    if (hangs == u"pac") {
        // Proxy scripts are fetched by the system's proxy library, which waits as long as it takes.
        qputenv("http_proxy", "pac+http://127.0.0.1:" + QByteArray::number(silent->port()) + "/x.pac");
    } else if (hangs == u"lookup") {
        hangLookups();
        url = site(QStringLiteral("click.") + QString::fromLatin1(HangingName), flood->port());
    } else if (hangs == u"tls") {
        url = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(silent->port()));
    }
    const auto restore = qScopeGuard([] { qunsetenv("http_proxy"); });
    Orvalis *w = mainWindowWithSiteAt(url);

    QElapsedTimer clock;
    qint64 shownAt = -1;
    const auto answer = platform::seams().messageBox;
    platform::seams().messageBox = [&](const platform::MessageRequest &request) {
        shownAt = clock.elapsed();
        return answer(request);
    };
    clock.start();
    QVERIFY(w->CommandsCheckForNewVersion()->Trigger());
    QCOMPARE(h->takeMessages(), QStringList{Problem});
    // The program's own deadline keeps a margin inside the five seconds for showing the message;
    // what is allowed past them is what a loaded machine may take to give the program its turn.
    qInfo("the message came %lld ms after the click", shownAt);
    QVERIFY2(shownAt <= 5000 + SchedulingSlackMs, qPrintable(QStringLiteral("%1 ms").arg(shownAt)));

    // Whatever was left waiting ends once the other side goes away.
    if (hangs == u"lookup")
        releaseHangingLookup();
    flood.reset();
    silent.reset();
    QTRY_COMPARE_WITH_TIMEOUT(testing::TransferThreads(), QStringList(), 20000);
}

void UpdateServerTest::namesAreLookedUp_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("message");
    QTest::newRow("localhost") << "localhost" << UpToDate;
    QTest::newRow("unknown name") << UnknownName << Problem;
}

void UpdateServerTest::namesAreLookedUp() {
    QFETCH(QString, host);
    QFETCH(QString, message);
    HostileServer server{HostileServer::Mode::Answer};
    Orvalis *w = mainWindowWithSiteAt(site(host, server.port()));
    platform::seams().httpTimeoutMs = LongDeadlineMs;

    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{message});
    QVERIFY2(clock.elapsed() < FarFromTheDeadlineMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.connections(), message == UpToDate ? 1 : 0);
    // Nothing of the check is left running once it has answered.
    QTRY_COMPARE_WITH_TIMEOUT(testing::TransferThreads(), QStringList(), 20000);
}

void UpdateServerTest::certificateNobodyVouchesForIsAProblem() {
    // Had the check taken the stranger's word, it would ask about version 1.3.
    const auto server = testing::LoopbackServer::Tls(testing::LoopbackServer::Reply("1.3"));
    Orvalis *w = mainWindowWithSiteAt(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server->port())));
    platform::seams().httpTimeoutMs = LongDeadlineMs;
    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{Problem});
    // Refused, not given up on at the deadline.
    QVERIFY2(clock.elapsed() < FarFromTheDeadlineMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server->connections(), 1);
    QVERIFY(server->requests().first().startsWith('\x16'));
    QCOMPARE(server->tlsSessions(), 0);
}

void UpdateServerTest::systemProxyIsUsed() {
    HostileServer proxy{HostileServer::Mode::Answer};
    qputenv("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(proxy.port()));
    // A name only the proxy could look up.
    Orvalis *w = mainWindowWithSiteAt(QUrl(QStringLiteral("http://update.tessary.test")));
    platform::seams().httpTimeoutMs = LongDeadlineMs;
    w->_CommandsCheckForNewVersion_Action();
    qunsetenv("http_proxy");
    QCOMPARE(h->takeMessages(), QStringList{UpToDate});
    QCOMPARE(proxy.requests().size(), 1);
    const QByteArray request = proxy.requests().first();
    QVERIFY2(request.startsWith("GET http://update.tessary.test/TSYcurrentversion.txt HTTP/1.1\r\n"),
             request.constData());
}

void UpdateServerTest::proxyLookupWithoutAnAnswerConnectsNowhere_data() {
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

// Every transfer of the program's network manager takes its proxy from the answers the system gave
// beforehand; an address nobody asked the system about gets no connection at all, not a direct one.
void UpdateServerTest::proxyLookupWithoutAnAnswerConnectsNowhere() {
    QFETCH(bool, tls);
    std::unique_ptr<testing::LoopbackServer> server =
        tls ? testing::LoopbackServer::Tls(testing::LoopbackServer::Reply("1.3"))
            : std::make_unique<HostileServer>(HostileServer::Mode::Answer);
    const QUrl direct(QStringLiteral("%1://127.0.0.1:%2/TSYcurrentversion.txt")
                          .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                          .arg(server->port()));
    platform::seams().httpTimeoutMs = LongDeadlineMs;
    // A transfer of its own first, which hands the manager the answers it asks for.
    platform::HttpGet(QUrl(QStringLiteral("http://127.0.0.1:1/")), LongDeadlineMs);

    QNetworkReply *reply = platform::Application::Instance()->Network().get(QNetworkRequest(direct));
    const auto dropped = qScopeGuard([reply] { delete reply; });
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), FarFromTheDeadlineMs);
    QCOMPARE(reply->error(), QNetworkReply::ProxyNotFoundError);
    // The server takes its connections in turn: once it has taken one of the check's, it would have
    // taken one made before.
    Orvalis *w = mainWindowWithSiteAt(direct.adjusted(QUrl::RemovePath));
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{tls ? Problem : UpToDate});
    QCOMPARE(server->connections(), 1);
}

void UpdateServerTest::givenUpProxyQueriesAreCounted() {
    // The system's proxy library fetches a proxy script, here from a server that never sends it.
    auto silent =
        std::make_unique<testing::LoopbackServer>([](testing::LoopbackServer &server, int) { server.Pause(60000); });
    qputenv("http_proxy", "pac+http://127.0.0.1:" + QByteArray::number(silent->port()) + "/x.pac");
    const auto restore = qScopeGuard([] { qunsetenv("http_proxy"); });
    QCOMPARE(platform::ProxyQueriesLeft(), 0);

    const platform::HttpReply reply = platform::HttpGet(QUrl(QStringLiteral("http://127.0.0.1:1/")), 500);
    QCOMPARE(reply.status, 0);
    QCOMPARE(platform::ProxyQueriesLeft(), 1);
    // Once the script's server goes, the system answers and the question is off the count.
    silent.reset();
    QTRY_COMPARE_WITH_TIMEOUT(platform::ProxyQueriesLeft(), 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(testing::TransferThreads(), QStringList(), 20000);
}

void UpdateServerTest::builtInExampleSiteIsUnreachable() {
    const QUrl builtIn(QString::fromUtf8(BuildSettings::UpdateUrl));
    // Names under .example are reserved: no name server anywhere knows them.
    if (!builtIn.host().endsWith(QLatin1String(".example")))
        QSKIP("built for a real web site");
    h->createDatabase();
    Orvalis *w = platform::ImplicitInstance<Orvalis>();
    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{Problem});
    QVERIFY2(clock.elapsed() < 6500, qPrintable(QString::number(clock.elapsed())));
}

void UpdateServerTest::cleanupTestCase() {
    // A transfer the check gave up on under load ends on its own; not with the process cut short.
    QTRY_COMPARE_WITH_TIMEOUT(testing::TransferThreads(), QStringList(), 15000);
}

TESSARY_TEST_MAIN(UpdateServerTest)
#include "tst_updateserver.moc"
