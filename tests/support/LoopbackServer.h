#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace testing {

// An HTTP server on 127.0.0.1 that answers from a thread of its own, whatever the GUI thread is
// doing. Each connection's request is read (up to its blank line) and recorded, then handed to the
// answer. Every loop is bounded by a byte count, a time or by the test dropping the server.
class LoopbackServer {
public:
    using Answer = std::function<void(LoopbackServer &server, int client)>;

    explicit LoopbackServer(Answer answer);
    // Speaks TLS with a certificate of its own that nobody vouches for. Records the first bytes
    // each client sends (a TLS handshake begins with 0x16); one that goes through with the
    // handshake anyway is sent `reply`.
    static std::unique_ptr<LoopbackServer> Tls(const QByteArray &reply);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    int port() const { return m_port; }
    QList<QByteArray> requests() const;
    int connections() const { return m_connections; }
    qint64 bytesSent() const { return m_sent; }
    bool stopping() const { return m_stop; }
    int tlsSessions() const { return m_tlsSessions; }

    // For answers: false once the client has gone or the server is being dropped.
    bool SendAll(int client, const QByteArray &bytes);
    // Waits, but not past the server being dropped.
    void Pause(int milliseconds);
    static QByteArray Reply(const QByteArray &body, const QByteArray &status = "200 OK",
                            const QByteArray &type = "text/plain");

private:
    LoopbackServer(Answer answer, const QByteArray &tlsReply);
    void run();
    void serveTls(int client);
    void closeClient(int client);

    Answer m_answer;
    bool m_tls = false; // no answer: the TLS server, which sends m_tlsReply
    QByteArray m_tlsReply;
    std::atomic<int> m_tlsSessions{0};
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};

// The threads of HTTP transfers running in this process: the transfer's own and its network
// manager's (Qt's shared name-lookup threads are not among them).
QStringList TransferThreads();

} // namespace testing
