#pragma once

#include <QString>

namespace platform {

// One blocking HTTP GET over plain HTTP. Returns the body as text, or "" when no complete reply
// arrives within the timeout or the reply is larger than maxBytes. The whole exchange, the lookup
// of the host name included, ends within the timeout. Nothing else runs meanwhile.
QString HttpGet(const QString &host, int port, const QString &path, int timeoutMs, qint64 maxBytes = 64 * 1024);

} // namespace platform
