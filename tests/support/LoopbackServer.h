#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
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
    // The same, answering each request it decrypts (recorded in tlsRequests()) with `reply(request)`.
    static std::unique_ptr<LoopbackServer> Tls(std::function<QByteArray(const QByteArray &request)> reply);
    // The TLS servers' certificate, for a test that vouches for it (it is its own authority).
    static QSslCertificate Certificate();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    int port() const { return m_port; }
    QList<QByteArray> requests() const;
    int connections() const { return m_connections; }
    qint64 bytesSent() const { return m_sent; }
    bool stopping() const { return m_stop; }
    int tlsSessions() const { return m_tlsSessions; }
    QList<QByteArray> tlsRequests() const;

    // For answers: false once the client has gone or the server is being dropped.
    bool SendAll(int client, const QByteArray &bytes);
    // Waits, but not past the server being dropped.
    void Pause(int milliseconds);
    static QByteArray Reply(const QByteArray &body, const QByteArray &status = "200 OK",
                            const QByteArray &type = "text/plain");

private:
    using TlsReply = std::function<QByteArray(const QByteArray &request)>;
    LoopbackServer(Answer answer, TlsReply tlsReply);
    void run();
    void serveTls(int client);
    void closeClient(int client);

    Answer m_answer;
    bool m_tls = false; // no answer: the TLS server, which answers with m_tlsReply
    TlsReply m_tlsReply;
    QList<QByteArray> m_tlsRequests;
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

// The threads that HTTP transfers of this process still run: those that ask the system for a
// proxy (the network manager's own thread and Qt's shared name-lookup threads are not among them).
QStringList TransferThreads();

} // namespace testing
