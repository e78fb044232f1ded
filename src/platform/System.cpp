#include "System.h"

#include "Seams.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QApplication>

#include <sodium.h>

namespace platform {

QDateTime Now() {
    return seams().now ? seams().now() : QDateTime::currentDateTime();
}

QSize MainScreenSize() {
    if (seams().screenSize)
        return seams().screenSize();
    const QList<QScreen *> screens = QGuiApplication::screens();
    return screens.isEmpty() ? QSize(1024, 768) : screens.first()->geometry().size();
}

void SetClipboardText(const QString &text) {
    if (seams().setClipboardText) {
        seams().setClipboardText(text);
        return;
    }
    if (text.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(text);
}

QString ClipboardText() {
    return seams().clipboardText ? seams().clipboardText() : QGuiApplication::clipboard()->text();
}

void ShowURL(const QString &address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (seams().openUrl) {
        seams().openUrl(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

qint64 RandomInt(qint64 low, qint64 high) {
    if (high <= low)
        return low;
    static const bool ready = sodium_init() >= 0;
    Q_UNUSED(ready);
    const quint64 span = quint64(high) - quint64(low) + 1;
    if (span <= 0xffffffffULL)
        return low + qint64(randombytes_uniform(uint32_t(span)));
    // Wider ranges: rejection sampling over 64-bit draws keeps the distribution uniform.
    const quint64 limit = span == 0 ? 0 : (~quint64(0) - (~quint64(0) % span));
    quint64 draw;
    do {
        randombytes_buf(&draw, sizeof draw);
    } while (span != 0 && draw >= limit);
    return span == 0 ? qint64(draw) : low + qint64(draw % span);
}

void Yield() {
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < 30)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceLast.start();
}

void Quit(int code) {
    // Front windows first, so that dialogs close before the windows they belong to.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isWindow() && w->isVisible())
            w->close();
    }
    if (seams().quit) {
        seams().quit(code);
        return;
    }
    // Asked before the event loop has started (a window's open handler at start-up), an exit would
    // be lost: it is queued for the loop's first turn instead.
    if (QThread::currentThread()->loopLevel() == 0) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
        return;
    }
    QCoreApplication::exit(code);
}

} // namespace platform
