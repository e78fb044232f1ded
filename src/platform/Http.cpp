#include "Http.h"

#include "Seams.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QUrl>

namespace platform {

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
    const QDeadlineTimer deadline(timeoutMs);

    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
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
