#include "XDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace testing::XDesktop {

QString Unavailable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X server (the test runs under xvfb-run)");
    for (const char *tool : {"xdotool", "xclip"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("needs ") + QLatin1String(tool);
    }
    return QString();
}

QString xdotool(const QStringList &arguments, int timeoutMs) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString WaitForWindow(const QString &title) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
        if (!found.isEmpty()) {
            QThread::msleep(400); // let it finish drawing and take the focus
            return found.split(u'\n').last();
        }
        QThread::msleep(100);
    }
    return QString();
}

bool StartProgram(QProcess &program, const QString &home, const QProcessEnvironment &extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(extra);
    program.setProcessEnvironment(env);
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary"));
    program.start();
    return program.waitForStarted();
}

QPoint TopLeft(const QString &window) {
    QPoint at;
    for (const QString &line :
         xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split(u'\n')) {
        if (line.startsWith(QLatin1String("X=")))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

void Click(const QString &window, QPoint spot, int clicks) {
    const QPoint at = TopLeft(window) + spot;
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(100);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    QThread::msleep(400);
}

void Focus(const QString &window) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(150);
}

void Type(const QString &text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void Key(const QString &keys) {
    xdotool({QStringLiteral("key"), keys});
    QThread::msleep(300);
}

QString Clipboard() {
    return Selection(QStringLiteral("clipboard"));
}

QString Selection(const QString &selection, const QString &target) {
    QStringList arguments = {QStringLiteral("-o"), QStringLiteral("-selection"), selection};
    if (!target.isEmpty())
        arguments << QStringLiteral("-t") << target;
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    if (!xclip.waitForFinished(5000)) {
        xclip.kill();
        xclip.waitForFinished();
        return QStringLiteral("<xclip hung>");
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// ---- Under a window manager -------------------------------------------------------------------

namespace {

// One short connection to the X server for each question.
class XServer {
public:
    XServer() : m_c(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(m_c))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XServer() { xcb_disconnect(m_c); }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool ok() const { return m_root != XCB_NONE; }
    xcb_connection_t *c() const { return m_c; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name) const {
        auto *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 1, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }
    // A property of 32-bit values (CARDINAL or WINDOW), empty when the window has none.
    QList<quint32> values(xcb_window_t window, const char *property) const {
        QList<quint32> values;
        const xcb_atom_t name = atom(property);
        if (name == XCB_NONE)
            return values;
        auto *reply = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, name, XCB_ATOM_ANY, 0, 64), nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                values << data[i];
        }
        free(reply);
        return values;
    }
    QRect geometry(xcb_window_t window) const {
        QRect rect;
        auto *size = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        auto *at = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
        if (size && at)
            rect = QRect(at->dst_x, at->dst_y, size->width, size->height);
        free(size);
        free(at);
        return rect;
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_root = XCB_NONE;
};

} // namespace

QString StartWindowManager(QProcess &manager) {
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return QStringLiteral("needs openbox");
    manager.setProgram(QStringLiteral("openbox"));
    manager.start();
    if (!manager.waitForStarted())
        return QStringLiteral("openbox did not start");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        const XServer x;
        if (x.ok() && !x.values(x.root(), "_NET_SUPPORTING_WM_CHECK").isEmpty())
            return QString();
        QThread::msleep(100);
    }
    return QStringLiteral("openbox did not take over the display");
}

QRect ClientGeometry(const QString &window) {
    const XServer x;
    return x.ok() ? x.geometry(window.toUInt()) : QRect();
}

QRect FrameGeometry(const QString &window) {
    const XServer x;
    if (!x.ok())
        return QRect();
    const QList<quint32> extents = x.values(window.toUInt(), "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    if (extents.size() != 4)
        return QRect();
    return x.geometry(window.toUInt()).adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

QRect WorkArea() {
    const XServer x;
    if (!x.ok())
        return QRect();
    const QList<quint32> area = x.values(x.root(), "_NET_WORKAREA");
    if (area.size() >= 4)
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    return x.geometry(x.root());
}

QImage TopPopup() {
    const XServer x;
    if (!x.ok())
        return QImage();
    auto *tree = xcb_query_tree_reply(x.c(), xcb_query_tree(x.c(), x.root()), nullptr);
    if (!tree)
        return QImage();
    QImage picture;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && picture.isNull(); --i) { // topmost first
        auto *attributes =
            xcb_get_window_attributes_reply(x.c(), xcb_get_window_attributes(x.c(), children[i]), nullptr);
        const bool popup =
            attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && attributes->override_redirect;
        free(attributes);
        if (!popup)
            continue;
        const QRect at = x.geometry(children[i]);
        auto *image = xcb_get_image_reply(x.c(),
                                          xcb_get_image(x.c(), XCB_IMAGE_FORMAT_Z_PIXMAP, children[i], 0, 0,
                                                        uint16_t(at.width()), uint16_t(at.height()), ~0u),
                                          nullptr);
        if (image && image->depth >= 24 && xcb_get_image_data_length(image) >= at.width() * at.height() * 4)
            picture = QImage(xcb_get_image_data(image), at.width(), at.height(), QImage::Format_RGB32).copy();
        free(image);
    }
    free(tree);
    return picture;
}

void Activate(const QString &window) {
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(200);
}

void ClickAt(QPoint onScreen) {
    xdotool({QStringLiteral("mousemove"), QString::number(onScreen.x()), QString::number(onScreen.y())});
    QThread::msleep(100);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(400);
}

} // namespace testing::XDesktop
