#pragma once

#include <QString>
#include <QUrl>

namespace platform {

struct HttpReply {
    int status = 0; // 0: no complete reply arrived
    QString body;
};

// One GET that the caller waits for and that ends within timeoutMs, whatever holds it up (the
// system's proxy set-up, the name lookup, the server). Up to five redirects are followed, each only
// to https or within the address asked for; a redirect's body is never read. The system's proxy
// settings are used; certificates are checked. A body larger than maxBytes, a refused redirect, a TLS
// error or the deadline all give status 0. While it waits, timers and painting go on but the user's
// input is held back, for the caller to let through (DeliverHeldInput).
HttpReply HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes = 4096);

// How many of the questions HttpGet asked the system about proxies are still unanswered: once no
// HttpGet runs, those it gave up on at its deadline. Each waits on a thread of its own, inside the
// system's proxy library, until the system answers; the process's end must not tear that library
// down under it.
int ProxyQueriesLeft();

// The address of a web site the program was built to use (tests point it at a local server).
QUrl WebSite(const QUrl &configured);

} // namespace platform
