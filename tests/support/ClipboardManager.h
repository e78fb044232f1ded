#pragma once

#include "XDriver.h"

#include <QString>

namespace testing {

// A clipboard manager as desktops run one, on the X server of $DISPLAY. A program that still owns the
// clipboard or the primary selection when it ends asks the manager to keep their contents, then waits
// for its answer; this one notes the request and never answers.
class ClipboardManager {
public:
    ClipboardManager() {
        m_problem = m_x.Problem();
        if (m_problem.isEmpty() && !m_x.OwnSelection("CLIPBOARD_MANAGER"))
            m_problem =
                QStringLiteral("the manager's selection is owned by window %1").arg(m_x.OwnerOf("CLIPBOARD_MANAGER"));
    }

    bool ready() const { return m_problem.isEmpty(); }
    // Why it is not ready.
    QString problem() const { return m_problem; }

    // Whether a program has asked it to keep a selection's contents.
    bool askedToKeep() {
        m_asked = m_x.AskedFor("SAVE_TARGETS") || m_asked;
        return m_asked;
    }

private:
    XDriver m_x;
    QString m_problem;
    bool m_asked = false;
};

} // namespace testing
