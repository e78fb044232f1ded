#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace testing {

// An HTTP server on 127.0.0.1 that answers from a thread of its own: the update check blocks the
// GUI thread while it waits. Each connection's request is read (up to its blank line) and recorded,
// then handed to the answer. Every loop is bounded by a byte count or by the test dropping the server.
class LoopbackServer {
public:
    using Answer = std::function<void(LoopbackServer &server, int client)>;

    explicit LoopbackServer(Answer answer);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    int port() const { return m_port; }
    QList<QByteArray> requests() const;
    int connections() const { return m_connections; }
    qint64 bytesSent() const { return m_sent; }
    bool stopping() const { return m_stop; }

    // For answers: false once the client has gone or the server is being dropped.
    bool SendAll(int client, const QByteArray &bytes);
    // Waits, but not past the server being dropped.
    void Pause(int milliseconds);
    static QByteArray Reply(const QByteArray &body, const QByteArray &status = "200 OK",
                            const QByteArray &type = "text/plain");

private:
    void run();

    Answer m_answer;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};

} // namespace testing
