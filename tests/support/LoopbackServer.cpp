#include "LoopbackServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing {

namespace {

bool ready(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, ms) > 0;
}

// How long a client may take to send its request (and its side of a TLS handshake): on a loaded
// machine a sanitizer build takes seconds. A connection that is never used holds the server as long.
const int RequestWithinMs = 30000;

// Made for these tests alone: self-signed for 127.0.0.1 and localhost.
const char *const CertificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBmjCCAUGgAwIBAgIUCdsZPvSQh7hRqq8ULhV3a7LQ5GAwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDIwMzc1MFoYDzIxMjYxMTIw
MjAzNzUwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQChl2FeQGBG/e/HE+qGqHATSqwEtMxJhobrUAGJ+IxuxJg75pEF2Sl
kfHn1FQJCBiZZC5tzoLfFy1lL7GFLuBco28wbTAdBgNVHQ4EFgQUle3pJZFi26rk
VBwycCk/phCmLl8wHwYDVR0jBBgwFoAUle3pJZFi26rkVBwycCk/phCmLl8wDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZI
zj0EAwIDRwAwRAIgFw8pB8Qc/G7Sia5MIL6d1m3xesu9fda1U1be7siuxLACIFCB
69VlOj/iex4pWXm9c5cIZ6r5ey86eJ3hpmU/teg2
-----END CERTIFICATE-----
)";

const char *const KeyPem = R"(-----BEGIN EC PRIVATE KEY-----
MHcCAQEEIGvT7H3Dmxa7bJfMrBdoMSrQkSL5quvPnxZf0yrbrADnoAoGCCqGSM49
AwEHoUQDQgAEAoZdhXkBgRv3vxxPqhqhwE0qsBLTMSYaG61ABifiMbsSYO+aRBdk
pZHx59RUCQgYmWQubc6C3xctZS+xhS7gXA==
-----END EC PRIVATE KEY-----
)";

} // namespace

LoopbackServer::LoopbackServer(Answer answer) : LoopbackServer(std::move(answer), TlsReply()) {}

std::unique_ptr<LoopbackServer> LoopbackServer::Tls(const QByteArray &reply) {
    return Tls([reply](const QByteArray &) { return reply; });
}

std::unique_ptr<LoopbackServer> LoopbackServer::Tls(TlsReply reply) {
    return std::unique_ptr<LoopbackServer>(new LoopbackServer(Answer(), std::move(reply)));
}

QSslCertificate LoopbackServer::Certificate() {
    return QSslCertificate(QByteArray(CertificatePem));
}

LoopbackServer::LoopbackServer(Answer answer, TlsReply tlsReply)
    : m_answer(std::move(answer)), m_tls(!m_answer), m_tlsReply(std::move(tlsReply)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listen, 4) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listen);
}

QList<QByteArray> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

QList<QByteArray> LoopbackServer::tlsRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tlsRequests;
}

bool LoopbackServer::SendAll(int client, const QByteArray &bytes) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (m_stop)
            return false;
        if (!ready(client, POLLOUT, 20))
            continue;
        const ssize_t n =
            ::send(client, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        at += n;
        m_sent += n;
    }
    return true;
}

void LoopbackServer::Pause(int milliseconds) {
    for (int waited = 0; waited < milliseconds && !m_stop; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

QByteArray LoopbackServer::Reply(const QByteArray &body, const QByteArray &status, const QByteArray &type) {
    return "HTTP/1.0 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

void LoopbackServer::run() {
    while (!m_stop) {
        if (!ready(m_listen, POLLIN, 20))
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        ++m_connections;
        if (m_tls) {
            serveTls(client);
            closeClient(client);
            continue;
        }
        QByteArray request;
        QElapsedTimer reading;
        reading.start();
        while (!request.contains("\r\n\r\n") && reading.elapsed() < RequestWithinMs && !m_stop) {
            if (!ready(client, POLLIN, 20))
                continue;
            char buffer[1024];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests << request;
        }
        // A connection the client opened ahead and never used gets no answer: one that paused
        // would keep the request that matters waiting behind it.
        if (!request.isEmpty())
            m_answer(*this, client);
        closeClient(client);
    }
}

void LoopbackServer::closeClient(int client) {
    // Dropped in the middle of an answer, the server resets the connection: the client loses
    // whatever it has not read yet instead of reading on through the kernel's buffers.
    if (m_stop) {
        const linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(client);
}

void LoopbackServer::serveTls(int client) {
    char first[16];
    const ssize_t n = ready(client, POLLIN, RequestWithinMs) ? ::recv(client, first, sizeof first, MSG_PEEK) : 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests << QByteArray(first, n > 0 ? qsizetype(n) : 0);
    }
    QSslSocket socket;
    if (!socket.setSocketDescriptor(::dup(client)))
        return;
    socket.setLocalCertificate(QSslCertificate(QByteArray(CertificatePem)));
    socket.setPrivateKey(QSslKey(QByteArray(KeyPem), QSsl::Ec));
    socket.startServerEncryption();
    if (!socket.waitForEncrypted(RequestWithinMs))
        return;
    ++m_tlsSessions;
    QByteArray request;
    // What came with the end of the handshake is read at once; more is waited for only while the
    // request is incomplete.
    request += socket.readAll();
    while (!request.contains("\r\n\r\n") && !m_stop && socket.waitForReadyRead(RequestWithinMs))
        request += socket.readAll();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tlsRequests << request;
    }
    socket.write(m_tlsReply(request));
    socket.waitForBytesWritten(RequestWithinMs);
    socket.disconnectFromHost();
}

QStringList TransferThreads() {
    QStringList found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (name == QLatin1String("HttpGet"))
            found << name;
    }
    return found;
}

} // namespace testing
