// The update check against a server that floods, drips or cannot even be looked up: it ends within
// its five seconds, says that the site could not be reached, and holds no more than a small reply.
#include "mainwindow/Orvalis.h"
#include "platform/Seams.h"
#include "support/LoopbackServer.h"
#include "support/TestCase.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const QString Problem = QStringLiteral("There was a problem communicating with the website - please try again later.");
const QString UpToDate =
    QStringLiteral("Your version is 1.2\nCurrent version is 1.2\n\nYou're currently up to date with Tessary!");
const qint64 HundredMegabytes = 100 * 1024 * 1024;

// A server that answers one way. Every loop is bounded by a byte count or by the test dropping it.
struct HostileServer : testing::LoopbackServer {
    enum class Mode { Answer, FloodBody, FloodHeaders, Drip };

    explicit HostileServer(Mode mode)
        : LoopbackServer([mode](LoopbackServer &server, int client) { answer(server, client, mode); }) {}

    static void answer(LoopbackServer &server, int client, Mode mode) {
        switch (mode) {
        case Mode::Answer:
            server.SendAll(client, "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n1.2");
            break;
        case Mode::FloodBody: {
            // A version file whose first line says 1.3, followed by a hundred megabytes.
            if (!server.SendAll(client, "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(HundredMegabytes) +
                                            "\r\n\r\n"))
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

// A name server that does not answer until the test lets it.
struct HangingLookup {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    QStringList asked;
};

qint64 peakMemoryKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class UpdateServerTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void hostileServerIsCutOffAtTheDeadline_data();
    void hostileServerIsCutOffAtTheDeadline();
    void hangingNameLookupIsAbandonedAtTheDeadline();
    void namesAreLookedUpAndEachAddressTried_data();
    void namesAreLookedUpAndEachAddressTried();

private:
    // The check asks the maker's site; the seam sends it to `host` at the local server's port.
    Orvalis *mainWindowAsking(const QString &host, int port) {
        platform::seams().redirectHttp = [host, port](const QUrl &url) {
            QUrl local(url);
            local.setHost(host);
            local.setPort(port);
            return local;
        };
        h->createDatabase();
        return platform::ImplicitInstance<Orvalis>();
    }
};

void UpdateServerTest::hostileServerIsCutOffAtTheDeadline_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("waitsTheWholeTime");
    QTest::newRow("100 MB body") << int(HostileServer::Mode::FloodBody) << false;
    QTest::newRow("100 MB of headers") << int(HostileServer::Mode::FloodHeaders) << false;
    QTest::newRow("one byte a second") << int(HostileServer::Mode::Drip) << true;
}

void UpdateServerTest::hostileServerIsCutOffAtTheDeadline() {
    QFETCH(int, mode);
    QFETCH(bool, waitsTheWholeTime);
    HostileServer server{HostileServer::Mode(mode)};
    QVERIFY(server.port() > 0);
    Orvalis *w = mainWindowAsking(QStringLiteral("127.0.0.1"), server.port());

    const qint64 memoryBefore = peakMemoryKb();
    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    const qint64 took = clock.elapsed();

    QCOMPARE(h->takeMessages(), QStringList{Problem});
    QCOMPARE(server.connections(), 1);
    QVERIFY2(took < 6500, qPrintable(QString::number(took)));
    if (waitsTheWholeTime)
        QVERIFY2(took >= 4900, qPrintable(QString::number(took)));
    // The reply is read up to a small bound, then the connection is dropped.
    QVERIFY2(server.bytesSent() < HundredMegabytes, qPrintable(QString::number(server.bytesSent())));
    QVERIFY2(peakMemoryKb() - memoryBefore < 32 * 1024,
             qPrintable(QStringLiteral("grew by %1 kB").arg(peakMemoryKb() - memoryBefore)));
}

void UpdateServerTest::hangingNameLookupIsAbandonedAtTheDeadline() {
    const auto lookup = std::make_shared<HangingLookup>();
    platform::seams().lookupHost = [lookup](const QString &host) {
        std::unique_lock<std::mutex> lock(lookup->mutex);
        lookup->asked << host;
        lookup->released.wait_for(lock, std::chrono::seconds(60), [&lookup] { return lookup->release; });
        return QStringList{QStringLiteral("127.0.0.1")};
    };
    HostileServer server{HostileServer::Mode::Answer};
    Orvalis *w = mainWindowAsking(QStringLiteral("update.tessary.test"), server.port());

    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    const qint64 took = clock.elapsed();

    QCOMPARE(h->takeMessages(), QStringList{Problem});
    QVERIFY2(took >= 4900 && took < 6500, qPrintable(QString::number(took)));
    {
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        QCOMPARE(lookup->asked, QStringList{"update.tessary.test"});
        lookup->release = true;
    }
    lookup->released.notify_all();
    // The abandoned lookup's late answer reaches nobody: no connection was made.
    QTest::qWait(100);
    QCOMPARE(server.connections(), 0);
}

void UpdateServerTest::namesAreLookedUpAndEachAddressTried_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("addresses"); // empty: the system's own lookup
    QTest::addColumn<QString>("message");
    QTest::newRow("localhost, system lookup") << "localhost" << QStringList() << UpToDate;
    QTest::newRow("first address refuses")
        << "update.tessary.test" << QStringList{"127.0.0.2", "127.0.0.1"} << UpToDate;
    QTest::newRow("unknown name") << "update.tessary.test" << QStringList{"none"} << Problem;
}

void UpdateServerTest::namesAreLookedUpAndEachAddressTried() {
    QFETCH(QString, host);
    QFETCH(QStringList, addresses);
    QFETCH(QString, message);
    if (!addresses.isEmpty()) {
        if (addresses == QStringList{"none"})
            addresses.clear();
        platform::seams().lookupHost = [addresses](const QString &) {
            return addresses;
        };
    }
    HostileServer server{HostileServer::Mode::Answer};
    Orvalis *w = mainWindowAsking(host, server.port());

    QElapsedTimer clock;
    clock.start();
    w->_CommandsCheckForNewVersion_Action();
    QCOMPARE(h->takeMessages(), QStringList{message});
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.connections(), message == UpToDate ? 1 : 0);
}

TESSARY_TEST_MAIN(UpdateServerTest)
#include "tst_updateserver.moc"
