#include "Http.h"

#include "Seams.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

namespace platform {

namespace {

QStringList systemLookup(const QString &host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    QStringList addresses;
    if (::getaddrinfo(QUrl::toAce(host).constData(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo *each = found; each; each = each->ai_next) {
        const QString address = QHostAddress(each->ai_addr).toString();
        if (!address.isEmpty() && !addresses.contains(address))
            addresses << address;
    }
    ::freeaddrinfo(found);
    return addresses;
}

// The host's addresses, or none once the deadline has passed. A name lookup cannot be cancelled
// and may hang on an unanswering name server, so it runs on a thread of its own that is abandoned
// when the time is up; it only ever touches the state it shares with this call.
QList<QHostAddress> lookup(const QString &host, const QDeadlineTimer &deadline) {
    if (QHostAddress literal; literal.setAddress(host))
        return {literal};

    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QStringList addresses;
    };
    const auto shared = std::make_shared<Shared>();
    const std::function<QStringList(const QString &)> resolve = seams().lookupHost ? seams().lookupHost : systemLookup;
    std::thread([shared, resolve, host] {
        const QStringList addresses = resolve(host);
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->addresses = addresses;
        shared->finished = true;
        shared->done.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(shared->mutex);
    const auto finished = [&shared] {
        return shared->finished;
    };
    if (deadline.isForever())
        shared->done.wait(lock, finished);
    else
        shared->done.wait_for(lock, std::chrono::milliseconds(deadline.remainingTime()), finished);
    QList<QHostAddress> addresses;
    if (shared->finished) {
        for (const QString &text : shared->addresses)
            addresses << QHostAddress(text);
    }
    return addresses;
}

} // namespace

QString HttpGet(const QString &requestedHost, int requestedPort, const QString &requestedPath, int timeoutMs,
                qint64 maxBytes) {
    if (seams().httpTimeoutMs > 0)
        timeoutMs = seams().httpTimeoutMs;
    QString host = requestedHost;
    int port = requestedPort;
    QString path = requestedPath;
    if (seams().redirectHttp) {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(host);
        url.setPort(port);
        url.setPath(path);
        url = seams().redirectHttp(url);
        host = url.host();
        port = url.port(80);
        path = url.path(QUrl::FullyEncoded);
    }
    // One deadline for the whole exchange: the lookup, the connection, the request and the reply.
    const QDeadlineTimer deadline(timeoutMs);

    // Connecting to a host name would look it up inside waitForConnected, blocking past any timeout.
    QTcpSocket socket;
    bool connected = false;
    for (const QHostAddress &address : lookup(host, deadline)) {
        if (deadline.hasExpired())
            break;
        socket.connectToHost(address, quint16(port));
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            connected = true;
            break;
        }
        socket.abort();
    }
    if (!connected)
        return QString();

    const QByteArray request = "GET " + path.toUtf8() + " HTTP/1.0\r\nHost: " + host.toUtf8() +
                               "\r\nUser-Agent: Tessary\r\nConnection: close\r\n\r\n";
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return QString();

    // Headers count toward the limit too, so a hostile server cannot make us hold more.
    const qint64 limit = maxBytes + 16 * 1024;
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0) {
        if (socket.bytesAvailable() == 0) {
            if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
                if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
                    break; // the server closed the connection: the reply is complete
                return QString();
            }
        }
        reply += socket.read(limit + 1 - reply.size());
        if (reply.size() > limit)
            return QString();
    }

    const qsizetype headerEnd = reply.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return QString();
    const QByteArray body = reply.mid(headerEnd + 4);
    if (body.size() > maxBytes)
        return QString();
    return QString::fromUtf8(body);
}

} // namespace platform
