#include "Http.h"

#include "Application.h"
#include "Seams.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <pthread.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace platform {

namespace {

const int MaxRedirects = 5;

int portOf(const QUrl &url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// An answer may move to https anywhere, or stay where it was asked; never to plain http elsewhere.
bool redirectAllowed(const QUrl &to, const QUrl &asked) {
    if (to.scheme() == QLatin1String("https"))
        return true;
    return to.scheme() == asked.scheme() && to.host() == asked.host() && portOf(to) == portOf(asked);
}

// Where a reply sends the client, if it is a redirect.
std::optional<QUrl> redirectOf(const QNetworkReply *reply, const QUrl &asked) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply->rawHeader("Location");
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || location.isEmpty())
        return std::nullopt;
    return asked.resolved(QUrl::fromEncoded(location));
}

// The manager asks for proxies on its own thread, the GUI thread, where the system's answer may be
// long in coming (a proxy script from a server that does not send it). So each address's answer is
// found beforehand and handed to the manager from here.
class FoundProxies : public QNetworkProxyFactory {
public:
    QHash<QUrl, QList<QNetworkProxy>> answers;

    // An address without an answer gets a proxy that can carry nothing, which fails the transfer
    // before any connection: an empty list would make Qt connect directly, around the user's proxy.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override {
        const auto found = answers.constFind(query.url());
        if (found != answers.cend())
            return *found;
        QNetworkProxy none(QNetworkProxy::HttpProxy);
        none.setCapabilities({});
        return {none};
    }
};

// Runs a local event loop until `done` quits it or the deadline passes; like a blocking call, but
// painting and timers go on, while user input waits so that no command starts meanwhile.
void waitUntil(QEventLoop &done, const QDeadlineTimer &deadline) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &done, &QEventLoop::quit);
    timer.start(int(std::max<qint64>(0, deadline.remainingTime())));
    done.exec(QEventLoop::ExcludeUserInputEvents);
}

// What the thread that asks the system for proxies shares with its caller, who may have given up
// on it by the time it answers.
struct ProxyQuery {
    QMutex mutex;
    QEventLoop *waiting = nullptr;
    std::optional<QList<QNetworkProxy>> answer;
};

// The threads asking the system for proxies that have not ended yet.
std::atomic<int> &runningProxyQueries() {
    static std::atomic<int> running{0};
    return running;
}

// The system's proxies for the address, or nothing when the deadline comes first. The question is
// asked on a thread of its own, which ends whenever the system answers.
std::optional<QList<QNetworkProxy>> systemProxies(const QUrl &url, const QDeadlineTimer &deadline) {
    const auto query = std::make_shared<ProxyQuery>();
    QEventLoop loop;
    {
        const QMutexLocker lock(&query->mutex);
        query->waiting = &loop;
    }
    // Left to end on its own: all it touches afterwards is what it shares with us, and the count.
    ++runningProxyQueries();
    std::thread([shared = query, address = url]() mutable {
        pthread_setname_np(pthread_self(), "HttpGet");
        {
            const QList<QNetworkProxy> found = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(address));
            const QMutexLocker lock(&shared->mutex);
            shared->answer = found;
            if (shared->waiting)
                QMetaObject::invokeMethod(shared->waiting, &QEventLoop::quit, Qt::QueuedConnection);
        }
        // Counted until nothing of it is left but the thread's own end.
        shared.reset();
        address.clear();
        --runningProxyQueries();
    }).detach();
    waitUntil(loop, deadline);
    const QMutexLocker lock(&query->mutex);
    query->waiting = nullptr;
    return query->answer;
}

struct Fetched {
    bool abandoned = false; // the deadline came first
    HttpReply reply;
    std::optional<QUrl> redirect;
};

// One GET of the address, without following redirects.
Fetched fetch(QNetworkAccessManager &manager, const QUrl &url, const QDeadlineTimer &deadline, qint64 maxBytes) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Nothing of one exchange is kept for the next: no cookies, no connection left open.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Connection", "close");
    // Asked for in plain form, the body is not inflated behind our back past the size bound.
    request.setRawHeader("Accept-Encoding", "identity");

    QByteArray body;
    bool cutOff = false;
    QNetworkReply *reply = manager.get(request);
    // Qt buffers no more than this before we read it, however much the server sends.
    reply->setReadBufferSize(maxBytes + 1);
    QEventLoop loop;
    const auto cutOffNow = [reply, &cutOff] {
        cutOff = true;
        reply->abort();
    };
    std::optional<QUrl> redirect;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [reply, maxBytes, cutOffNow, &url, &redirect] {
        // A redirect has said all it has to say in its headers; whatever body it has is never read.
        redirect = redirectOf(reply, url);
        if (redirect)
            reply->abort();
        else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            cutOffNow();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [reply, maxBytes, &body, cutOffNow, &redirect] {
        if (redirect)
            return;
        body += reply->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes)
            cutOffNow();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        waitUntil(loop, deadline);

    Fetched result;
    result.abandoned = !reply->isFinished();
    if (redirect) {
        result.redirect = redirect;
    } else if (reply->isFinished() && !cutOff) {
        if (reply->bytesAvailable() > 0)
            body += reply->read(maxBytes + 1 - body.size());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 2xx reply that broke off is no reply; other statuses are reported as they came.
        const bool brokenOff = reply->error() != QNetworkReply::NoError && status >= 200 && status < 300;
        if (!brokenOff && body.size() <= maxBytes) {
            result.reply.status = status;
            result.reply.body = QString::fromUtf8(body);
        }
    }
    // Aborted, the reply has told Qt's HTTP thread to drop its side of the transfer; the manager,
    // which outlives it, lets that thread run until it has.
    QObject::disconnect(reply, nullptr, &loop, nullptr);
    reply->abort();
    delete reply;
    return result;
}

} // namespace

HttpReply HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes) {
    if (seams().httpTimeoutMs > 0)
        timeoutMs = seams().httpTimeoutMs;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    Application *app = Application::Instance();
    if (!app)
        return HttpReply();
    QNetworkAccessManager &manager = app->Network();
    auto *proxies = dynamic_cast<FoundProxies *>(manager.proxyFactory());
    if (!proxies) {
        proxies = new FoundProxies;
        manager.setProxyFactory(proxies);
    }

    QUrl at = url;
    for (int redirects = 0;; ++redirects) {
        // Given up on, the system's answer is counted until it comes (ProxyQueriesLeft).
        const std::optional<QList<QNetworkProxy>> found = systemProxies(at, deadline);
        if (!found)
            return HttpReply();
        proxies->answers.insert(at, *found);
        const Fetched fetched = fetch(manager, at, deadline, maxBytes);
        proxies->answers.remove(at);
        if (fetched.abandoned)
            app->NoteTransferAbandoned();
        if (!fetched.redirect)
            return fetched.reply;
        if (redirects == MaxRedirects || !redirectAllowed(*fetched.redirect, url))
            return HttpReply();
        at = *fetched.redirect;
    }
}

int ProxyQueriesLeft() {
    return runningProxyQueries();
}

QUrl WebSite(const QUrl &configured) {
    return seams().webSite ? seams().webSite(configured) : configured;
}

} // namespace platform
