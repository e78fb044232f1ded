#include "Http.h"

#include "Seams.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

namespace platform {

namespace {

// How long the caller waits past the deadline for the transfer's reply: a few milliseconds as a
// rule, more on a machine under load.
const int ReplyGraceMs = 1000;

// How long a finished transfer gives Qt's HTTP thread to let go of it before stopping that thread.
const unsigned long SettleMs = 200;

// The desktop's or the environment's proxy settings, asked for each request.
class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override { return systemProxyForQuery(query); }
};

int portOf(const QUrl &url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// An answer may move to https anywhere, or stay where it was asked; never to plain http elsewhere.
bool redirectAllowed(const QUrl &to, const QUrl &asked) {
    if (to.scheme() == QLatin1String("https"))
        return true;
    return to.scheme() == asked.scheme() && to.host() == asked.host() && portOf(to) == portOf(asked);
}

// What a transfer and its caller share. The caller may have given up on the transfer by the time
// it ends, so the reply is handed over under the lock, and only to a caller still waiting.
struct Handoff {
    QMutex mutex;
    QEventLoop *waiting = nullptr;
    std::optional<HttpReply> reply;

    void Deliver(const HttpReply &result) {
        const QMutexLocker lock(&mutex);
        reply = result;
        if (waiting)
            QMetaObject::invokeMethod(waiting, &QEventLoop::quit, Qt::QueuedConnection);
    }
};

// The whole transfer, on the thread that calls it, its reply handed over by the deadline at the
// latest.
void transfer(const QUrl &url, const QDeadlineTimer &deadline, qint64 maxBytes, Handoff &handoff) {
    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxies);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Asked for in plain form, the body is not inflated behind our back past the size bound.
    request.setRawHeader("Accept-Encoding", "identity");

    QByteArray body;
    bool cutOff = false;
    std::unique_ptr<QNetworkReply> owned(manager.get(request));
    QNetworkReply *reply = owned.get();
    // Qt buffers no more than this before we read it, however much the server sends.
    reply->setReadBufferSize(maxBytes + 1);
    const auto cutOffNow = [reply, &cutOff] {
        cutOff = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, url, cutOffNow](const QUrl &to) {
        if (redirectAllowed(to, url))
            emit reply->redirectAllowed();
        else
            cutOffNow();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, cutOffNow] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            cutOffNow();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, &body, cutOffNow] {
        body += reply->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes)
            cutOffNow();
    });

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(deadline.remainingTime()));
    if (!reply->isFinished())
        loop.exec();

    HttpReply result;
    if (reply->isFinished() && !cutOff) {
        if (reply->bytesAvailable() > 0)
            body += reply->read(maxBytes + 1 - body.size());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 2xx reply that broke off is no reply; other statuses are reported as they came.
        const bool brokenOff = reply->error() != QNetworkReply::NoError && status >= 200 && status < 300;
        if (!brokenOff && body.size() <= maxBytes) {
            result.status = status;
            result.body = QString::fromUtf8(body);
        }
    }
    reply->abort();
    handoff.Deliver(result);

    // Letting go of the reply asks Qt's HTTP thread to drop its side of the transfer. Were the
    // manager to stop that thread before it got round to it, that side would never be freed.
    owned.reset();
    QThread::msleep(SettleMs);
}

} // namespace

HttpReply HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes) {
    if (seams().httpTimeoutMs > 0)
        timeoutMs = seams().httpTimeoutMs;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);

    // Qt's HTTP thread can be kept busy by a server that floods it with header lines, and then it
    // takes the manager seconds to let go of it. On a thread of its own, that cannot hold us up.
    const auto handoff = std::make_shared<Handoff>();
    QThread *worker =
        QThread::create([url, deadline, maxBytes, handoff] { transfer(url, deadline, maxBytes, *handoff); });
    // Whenever it ends, here or after we gave up on it.
    worker->setObjectName(QStringLiteral("HttpGet"));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(deadline.remainingTime()) + ReplyGraceMs);
    {
        const QMutexLocker lock(&handoff->mutex);
        handoff->waiting = &loop;
    }
    worker->start();
    // Like a blocking call, but painting goes on; user input waits so that no command starts meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QMutexLocker lock(&handoff->mutex);
    handoff->waiting = nullptr;
    return handoff->reply.value_or(HttpReply());
}

QUrl WebSite(const QUrl &configured) {
    return seams().webSite ? seams().webSite(configured) : configured;
}

} // namespace platform
