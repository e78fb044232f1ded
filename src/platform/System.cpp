#include "System.h"

#include "Seams.h"
#include "Window.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>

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

QRect MainScreenArea() {
    if (seams().screenArea)
        return seams().screenArea();
    if (seams().screenSize)
        return QRect(QPoint(0, 0), seams().screenSize());
    const QList<QScreen *> screens = QGuiApplication::screens();
    return screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.first()->availableGeometry();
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

void SetClipboardSecret(const QString &text) {
    if (seams().setClipboardText) {
        seams().setClipboardText(text);
        return;
    }
    auto *data = new QMimeData;
    data->setText(text);
    // Read by the desktops' clipboard managers, which then leave the text out of their history.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data);
}

void EmptyClipboard() {
    if (seams().setClipboardText) {
        seams().setClipboardText(QString());
        return;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Text selected in a field stays pasteable with a middle click until its owner lets it go.
    if (clipboard->supportsSelection() && clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

QString ClipboardText() {
    return seams().clipboardText ? seams().clipboardText() : QGuiApplication::clipboard()->text();
}

bool ShowURL(const QString &address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (seams().openUrl)
        return seams().openUrl(url);
    return QDesktopServices::openUrl(url);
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

void DeliverHeldInput() {
    // A round trip to the window system first: everything the user did before now is then in hand.
    QGuiApplication::sync();
}

namespace {

// Every open window runs its close handler, a hidden one too; windows that close last wait for the others.
void closeWindows(bool last) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> closing;
    for (QWidget *widget : windows) {
        const auto *window = qobject_cast<const Window *>(widget);
        const bool open = window ? !window->IsClosed() : widget->isVisible();
        if (open && (window && window->ClosesLast()) == last)
            closing << widget;
    }
    for (const QPointer<QWidget> &widget : std::as_const(closing)) {
        if (widget)
            widget->close();
    }
}

} // namespace

void Quit(int code, const std::function<void()> &whenClosed) {
    closeWindows(false);
    closeWindows(true);
    if (whenClosed)
        whenClosed();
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
