#include "LoopbackServer.h"

#include <QElapsedTimer>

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

} // namespace

LoopbackServer::LoopbackServer(Answer answer) : m_answer(std::move(answer)) {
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
        QByteArray request;
        QElapsedTimer reading;
        reading.start();
        while (!request.contains("\r\n\r\n") && reading.elapsed() < 2000 && !m_stop) {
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
        m_answer(*this, client);
        ::close(client);
    }
}

} // namespace testing
