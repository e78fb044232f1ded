#pragma once

#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace testing {

// A clipboard manager as desktops run one, on the X server of $DISPLAY. A program that still owns the
// clipboard or the primary selection when it ends asks the manager to keep their contents, then waits
// for its answer; this one notes the request and never answers.
class ClipboardManager {
public:
    ClipboardManager() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (const int error = xcb_connection_has_error(m_connection)) {
            m_problem = QStringLiteral("no connection to the X server (error %1)").arg(error);
            return;
        }
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        m_saveTargets = atom("SAVE_TARGETS");
        const xcb_atom_t manager = atom("CLIPBOARD_MANAGER");
        xcb_set_selection_owner(m_connection, m_window, manager, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, manager), nullptr);
        m_ready = owner && owner->owner == m_window;
        if (!m_ready)
            m_problem = owner ? QStringLiteral("the manager's selection is owned by window %1, not %2")
                                    .arg(owner->owner)
                                    .arg(m_window)
                              : QStringLiteral("no answer to who owns the manager's selection");
        std::free(owner);
    }
    ~ClipboardManager() { xcb_disconnect(m_connection); }
    ClipboardManager(const ClipboardManager &) = delete;
    ClipboardManager &operator=(const ClipboardManager &) = delete;

    bool ready() const { return m_ready; }
    // Why it is not ready.
    QString problem() const { return m_problem; }

    // Whether a program has asked it to keep a selection's contents.
    bool askedToKeep() {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST &&
                reinterpret_cast<xcb_selection_request_event_t *>(event)->target == m_saveTargets)
                m_asked = true;
            std::free(event);
        }
        return m_asked;
    }

private:
    xcb_atom_t atom(const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_saveTargets = XCB_ATOM_NONE;
    bool m_ready = false;
    QString m_problem;
    bool m_asked = false;
};

} // namespace testing
