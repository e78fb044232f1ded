#pragma once

// What the X server and the window manager hold about the program's windows: which are mapped and
// managed, in what stacking order, which window each stays above, which has the focus. Each question
// is one round trip on a short connection of its own.

#include "support/XDesktop.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace xstate {

class Connection {
public:
    Connection() : m_c(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(m_c))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~Connection() { xcb_disconnect(m_c); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    xcb_connection_t *c() const { return m_c; }
    xcb_window_t root() const { return m_root; }

    // A property of 32-bit values (WINDOW or CARDINAL); empty when the window has none.
    QList<quint32> values(xcb_window_t window, const char *property) const {
        QList<quint32> values;
        auto *atom = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 1, uint16_t(strlen(property)), property), nullptr);
        const xcb_atom_t name = atom ? atom->atom : xcb_atom_t(XCB_NONE);
        free(atom);
        if (name == XCB_NONE)
            return values;
        auto *reply =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, name, XCB_ATOM_ANY, 0, 1024), nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                values << data[i];
        }
        free(reply);
        return values;
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_root = XCB_NONE;
};

inline quint32 id(const QString &window) {
    return window.toUInt();
}

// The windows the window manager manages, bottom to top.
inline QList<quint32> Stacking() {
    const Connection x;
    return x.root() == XCB_NONE ? QList<quint32>() : x.values(x.root(), "_NET_CLIENT_LIST_STACKING");
}

// Whether `upper` stands above `lower` in the window manager's stacking order (both managed).
inline bool Above(const QString &upper, const QString &lower) {
    const QList<quint32> order = Stacking();
    const qsizetype u = order.indexOf(id(upper));
    const qsizetype l = order.indexOf(id(lower));
    return u >= 0 && l >= 0 && u > l;
}

// The window a window stays above (WM_TRANSIENT_FOR), 0 when none.
inline quint32 TransientFor(const QString &window) {
    const Connection x;
    const QList<quint32> owner = x.values(id(window), "WM_TRANSIENT_FOR");
    return owner.isEmpty() ? 0 : owner.first();
}

// Whether the window is on the screen: mapped, and listed by the window manager.
inline bool Shown(const QString &window) {
    const Connection x;
    if (x.root() == XCB_NONE)
        return false;
    auto *attributes = xcb_get_window_attributes_reply(x.c(), xcb_get_window_attributes(x.c(), id(window)), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    free(attributes);
    return mapped || x.values(x.root(), "_NET_CLIENT_LIST").contains(id(window));
}

// How many pixels of the window's area (window coordinates) are as dark as text on a light ground.
inline int DarkPixels(const QString &window, const QRect &area) {
    const Connection x;
    if (x.root() == XCB_NONE)
        return -1;
    auto *image =
        xcb_get_image_reply(x.c(),
                            xcb_get_image(x.c(), XCB_IMAGE_FORMAT_Z_PIXMAP, id(window), int16_t(area.x()),
                                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
                            nullptr);
    int dark = -1;
    if (image && image->depth >= 24 && xcb_get_image_data_length(image) >= area.width() * area.height() * 4) {
        const QImage picture(xcb_get_image_data(image), area.width(), area.height(), QImage::Format_RGB32);
        dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100;
    }
    free(image);
    return dark;
}

// Waits until the count of dark pixels in the window's area is one `wanted` takes; "" then, else
// the counts it went through and what the screen shows. Each picture is judged once: Qt's QTRY
// macros judge again after the wait came true, and a picture taken while the window repaints can
// fail that second look.
inline QString WaitForDarkPixels(const QString &window, const QRect &area, const std::function<bool(int)> &wanted) {
    QElapsedTimer waited;
    waited.start();
    QStringList seen;
    int last = -2; // DarkPixels gives -1 for a window it cannot read
    const bool shown = QTest::qWaitFor(
        [&] {
            const int dark = DarkPixels(window, area);
            if (dark != last)
                seen << QString::number(dark);
            last = dark;
            return wanted(dark);
        },
        testing::XDesktop::ProgramAnswersWithinMs);
    return shown ? QString()
                 : QStringLiteral("dark pixels went %1 in %2 ms; %3")
                       .arg(seen.join(QStringLiteral(", ")))
                       .arg(waited.elapsed())
                       .arg(testing::XDesktop::Describe());
}

// Whether the window shows anything yet: one not yet painted is a single colour all over, and a
// click on it can come before the program is ready to take it.
inline bool Painted(const QString &window) {
    const Connection x;
    auto *geometry = xcb_get_geometry_reply(x.c(), xcb_get_geometry(x.c(), id(window)), nullptr);
    if (!geometry)
        return false;
    auto *image = xcb_get_image_reply(
        x.c(),
        xcb_get_image(x.c(), XCB_IMAGE_FORMAT_Z_PIXMAP, id(window), 0, 0, geometry->width, geometry->height, ~0u),
        nullptr);
    bool painted = false;
    if (image && image->depth >= 24 && xcb_get_image_data_length(image) >= geometry->width * geometry->height * 4) {
        const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(image));
        const int count = geometry->width * geometry->height;
        for (int i = 1; i < count && !painted; ++i)
            painted = (pixels[i] & 0xFFFFFF) != (pixels[0] & 0xFFFFFF);
    }
    free(image);
    free(geometry);
    return painted;
}

// A click at a spot of a window that may have just been shown. It waits until the window is painted
// and inside the screen's free area, where the program holds it once the window manager has framed
// it: a click that came sooner could land where the window no longer is, or be lost. False when the
// window never settled.
inline bool ClickWhenSettled(const QString &window, QPoint spot, int clicks = 1) {
    using namespace testing::XDesktop;
    const auto settled = [&window] {
        return WorkArea().contains(FrameGeometry(window)) && Painted(window);
    };
    if (!QTest::qWaitFor(settled, ProgramAnswersWithinMs))
        return false;
    Click(window, spot, clicks);
    return true;
}

// The window that has the focus, as the window manager reports it.
inline quint32 Active() {
    const Connection x;
    const QList<quint32> active = x.root() == XCB_NONE ? QList<quint32>() : x.values(x.root(), "_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

} // namespace xstate
