/*
 * Builds top-level windows as a zero-margin vertical layout: an optional toolbar and menu bar sit
 * above a ContentArea, which re-places its controls by their anchors on every resize. Width and
 * Height are the content's; resizeContent adds the bars' height to size the whole widget and
 * records the result in m_given, while m_asked keeps the program's request bounded by the design.
 * HoldInside fits size and position to an area using a borrowed frame, and event() repeats this
 * once the window's own frame exists. Closing marks the window closed once, runs Event_Close and
 * emits Closed.
 */
#include "Window.h"

#include "System.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace platform {

// ---- ContentArea -----------------------------------------------------------------------------

ContentArea::ContentArea(QSize designSize, QWidget *parent) : QWidget(parent), m_designSize(designSize) {}

// Placements are kept in call order and reapplied on each resize; reparenting makes the rectangle
// relative to this area.
void ContentArea::Place(QWidget *control, int left, int top, int width, int height, int anchors) {
    control->setParent(this);
    m_placements.push_back({control, QRect(left, top, width, height), anchors});
    apply(m_placements.back());
}

void ContentArea::apply(const Placement &p) {
    // A control deleted since placing leaves a null QPointer; its placement stays and is skipped.
    if (!p.control)
        return;
    // dx and dy are the growth past the design size: for a 400-wide design now 500 wide, dx is
    // 100, so an 80-wide Left|Right control becomes 180 wide and a Right-only one moves 100 to the
    // right.
    const int dx = width() - m_designSize.width();
    const int dy = height() - m_designSize.height();
    QRect r = p.design;
    if ((p.anchors & AnchorLeft) && (p.anchors & AnchorRight))
        r.setWidth(r.width() + dx);
    else if (p.anchors & AnchorRight)
        r.translate(dx, 0);
    if ((p.anchors & AnchorTop) && (p.anchors & AnchorBottom))
        r.setHeight(r.height() + dy);
    else if (p.anchors & AnchorBottom)
        r.translate(0, dy);
    p.control->setGeometry(r);
}

void ContentArea::SetBackdrop(Picture picture) {
    m_backdrop = std::move(picture);
    update();
}

void ContentArea::resizeEvent(QResizeEvent *) {
    for (const Placement &p : m_placements)
        apply(p);
}

void ContentArea::paintEvent(QPaintEvent *) {
    // With no picture nothing is drawn over the background.
    if (!m_backdrop)
        return;
    QPainter painter(this);
    // The picture is drawn at its own size from the top-left corner, not scaled to the area.
    painter.drawPixmap(0, 0, *m_backdrop);
}

// ---- Window ----------------------------------------------------------------------------------

namespace {

Qt::WindowFlags flagsFor(const Window::Design &design) {
    // CustomizeWindowHint drops the default decorations, so only the title and the buttons the
    // design asks for appear.
    Qt::WindowFlags flags = design.kind == Window::Kind::Dialog ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (design.closeBox)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    if (design.minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (design.maximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

QMargins framedBy(const QWidget *window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // Each margin is the gap between a frame edge and the client edge; while the window system has
    // not framed the window, both rectangles coincide and the margins are null.
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

} // namespace

Window::Window(const Design &design) : QWidget(nullptr, flagsFor(design)), m_design(design) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(design.title);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_content = new ContentArea(design.size, this);
    // Stretch 1 gives the content all height beyond the bars.
    m_layout->addWidget(m_content, 1);

    if (design.background.isValid()) {
        QPalette palette = m_content->palette();
        palette.setColor(QPalette::Window, design.background);
        m_content->setPalette(palette);
        m_content->setAutoFillBackground(true);
    }

    if (design.resizable) {
        m_content->setMinimumSize(design.minimumSize.isValid() ? design.minimumSize : QSize(0, 0));
        if (design.maximumSize.isValid())
            m_content->setMaximumSize(design.maximumSize);
        m_layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    } else {
        m_content->setFixedSize(design.size);
        // With SetFixedSize the window takes the layout's size hint, so the fixed content size
        // fixes the window too.
        m_layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    // The design size is first bounded by the design's minimum and maximum: a 300x200 design with
    // a 400x100 minimum asks for 400x200.
    m_asked = withinDesign(design.size);
    resizeContent(design.size);
}

Window::~Window() = default;

void Window::Place(QWidget *control, int left, int top, int width, int height, int anchors) {
    m_content->Place(control, left, top, width, height, anchors);
}

void Window::SetMenuBarWidget(QMenuBar *menuBar) {
    m_menuBar = menuBar;
    m_layout->setMenuBar(menuBar);
    // A new bar raises chromeHeight; passing the current content size grows the window instead of
    // shrinking the content.
    resizeContent(QSize(Width(), Height()));
}

void Window::SetToolbarWidget(QToolBar *toolbar) {
    m_toolbar = toolbar;
    // Index 0 puts the toolbar above the content area.
    m_layout->insertWidget(0, toolbar);
    resizeContent(QSize(Width(), Height()));
}

void Window::SetDefaultButton(QPushButton *button) {
    if (m_defaultButton)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

void Window::Open() {
    OpenControls();
    // An open handler may close the window; checking after each step keeps a closed window from
    // being shown.
    if (m_closed)
        return;
    Event_Open();
    if (m_closed)
        return;
    if (m_design.opensWithoutFocus) {
        ShowWithoutFocus();
        return;
    }
    showOverOwner();
    show();
}

void Window::Show() {
    if (m_closed)
        return;
    showAgain();
    Activate();
}

void Window::ShowWithoutFocus() {
    if (m_closed)
        return;
    // The previous attribute value is restored afterwards, so later showings activate as before.
    const bool before = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating);
    showAgain();
    setAttribute(Qt::WA_ShowWithoutActivating, before);
}

void Window::Activate() {
    if (m_closed || isHidden())
        return;
    raise();
    activateWindow();
}

void Window::showAgain() {
    // Clearing only the minimized bit keeps any maximized state.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // A window shown again is placed afresh by the window manager unless it says where it stands.
    if (m_keptPlace && isHidden() && windowHandle())
        windowHandle()->setPosition(*m_keptPlace);
    // The kept place is dropped whether or not it was used, so it never applies to a later showing
    // of a visible window.
    m_keptPlace.reset();
    showOverOwner();
    show();
}

void Window::Hide() {
    if (m_closed || isHidden())
        return;
    m_keptPlace = geometry().topLeft();
    m_hadFocus = isActiveWindow();
    hide();
}

void Window::SetOwner(Window *owner) {
    m_owner = owner;
    // m_owned separates having been given an owner, even a null one, from never having one; only
    // then is a transient parent set or cleared.
    m_owned = true;
}

// The window system reads a window's owner when the window is shown, so it is given just before.
void Window::showOverOwner() {
    if (!m_owned)
        return;
    // A closed owner counts as none, which clears the transient parent.
    Window *owner = m_owner && !m_owner->IsClosed() ? m_owner.data() : nullptr;
    // windowHandle is null until the native window exists, so both windows are created first.
    if (!windowHandle())
        create();
    if (owner && !owner->windowHandle())
        owner->create();
    windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

void Window::Close() {
    // A close requested here is not spontaneous, so it passes closeEvent even without a close box.
    if (!m_closed)
        close();
}

int Window::Left() const {
    return x();
}

int Window::Top() const {
    return y();
}

void Window::SetLeft(int left) {
    move(left, y());
}

void Window::SetTop(int top) {
    move(x(), top);
}

int Window::Width() const {
    return m_content->width();
}

int Window::Height() const {
    return m_content->height();
}

void Window::SetWidth(qint64 width) {
    // The request is clamped to 0..INT_MAX/2 before narrowing; -5 becomes 0. The height kept is
    // the last asked, not the current one, and resizeContent bounds the width by the content's
    // current limits.
    const QSize asked(int(std::clamp<qint64>(width, 0, std::numeric_limits<int>::max() / 2)), m_asked.height());
    m_asked = withinDesign(asked);
    resizeContent(QSize(asked.width(), Height()));
}

void Window::SetHeight(qint64 height) {
    const QSize asked(m_asked.width(), int(std::clamp<qint64>(height, 0, std::numeric_limits<int>::max() / 2)));
    m_asked = withinDesign(asked);
    resizeContent(QSize(Width(), asked.height()));
}

void Window::CentreOnMainScreen() {
    const QSize screen = MainScreenSize();
    // Each half is truncated toward zero: a 1080-high screen and 301-high content give 540 - 150.5
    // = 389.5, so top 389; 1201-high content gives -60.5, so -60.
    SetTop(int(std::trunc(screen.height() / 2.0 - Height() / 2.0)));
    SetLeft(int(std::trunc(screen.width() / 2.0 - Width() / 2.0)));
}

QSize Window::SizeToKeep() const {
    const QSize now(Width(), Height());
    // Only the user changes the size the program gave; a screen that held it smaller says nothing.
    return now == m_given ? m_asked : withinDesign(now);
}

QSize Window::withinDesign(QSize content) const {
    // A fixed window always keeps its design size.
    if (!m_design.resizable)
        return m_design.size;
    const QSize minimum = m_design.minimumSize.isValid() ? m_design.minimumSize : QSize(0, 0);
    const QSize maximum =
        m_design.maximumSize.isValid() ? m_design.maximumSize : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return content.expandedTo(minimum).boundedTo(maximum);
}

void Window::resizeContent(QSize content) {
    // The content's limits may have been lowered by holdInside, so this can give less than the
    // design minimum.
    content = content.expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
    resize(content.width(), content.height() + chromeHeight());
    // A hidden window lays itself out only when shown; the content's size must read true at once.
    m_content->resize(content);
    // Activating applies the bars' and content geometry at once rather than at the next showing.
    m_layout->activate();
    // Read back from the widget, since layout limits may have changed the size requested.
    m_given = QSize(Width(), Height());
}

void Window::HoldInside(const QRect &area) {
    m_heldFrame = FrameMargins();
    // Until the window is framed the area is kept, so event() can redo the fit with the real
    // frame; a framed window is fitted only once.
    holdInside(area, m_heldFrame);
    if (framedBy(this).isNull())
        m_holdArea = area;
}

QMargins Window::FrameMargins() const {
    const QMargins own = framedBy(this);
    if (!own.isNull())
        return own;
    // The fallback assumes another Window of the program carries the same decorations; with none
    // framed, the margins are empty.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *widget : windows) {
        if (widget != this && qobject_cast<const Window *>(widget)) {
            const QMargins other = framedBy(widget);
            if (!other.isNull())
                return other;
        }
    }
    return {};
}

void Window::holdInside(const QRect &area, const QMargins &frame) {
    // Room is the content space left inside the area: a 1000x700 area, 5/30/5/5 frame and 40
    // pixels of bars leave 990x625; negative results become 0.
    const QSize room = QSize(area.width() - frame.left() - frame.right(),
                             area.height() - frame.top() - frame.bottom() - chromeHeight())
                           .expandedTo(QSize(0, 0));
    if (m_design.resizable) {
        const QSize minimum = m_design.minimumSize.isValid() ? m_design.minimumSize : QSize(0, 0);
        // Only the minimum is lowered, so a resizable window can shrink to fit; its maximum is
        // untouched.
        m_content->setMinimumSize(minimum.boundedTo(room));
    } else {
        // What lies beyond the room at the right and the bottom is cut off; the rest stays in reach.
        m_content->setFixedSize(m_design.size.boundedTo(room));
    }
    m_layout->activate(); // the window's own minimum follows its content's
    // m_asked itself is kept, so SizeToKeep still reports the request and not the held size.
    resizeContent(m_asked.boundedTo(room));
    const QSize outer = size().grownBy(frame);
    // The max is applied last, so a window wider than the area keeps its left edge at the area's
    // left: area 0..1000, outer width 1100 and Left 50 give min(50, -100) then max(0, -100) = 0.
    const int left = std::max(area.left(), std::min(Left(), area.left() + area.width() - outer.width()));
    const int top = std::max(area.top(), std::min(Top(), area.top() + area.height() - outer.height()));
    move(left, top);
}

int Window::chromeHeight() const {
    // Bar heights come from size hints, which is what the layout gives them in a vertical box.
    int height = 0;
    if (m_menuBar)
        height += m_menuBar->sizeHint().height();
    if (m_toolbar)
        height += m_toolbar->sizeHint().height();
    return height;
}

bool Window::event(QEvent *event) {
    const QEvent::Type type = event->type();
    // A window manager may hand the focus to a window whose hiding it has not yet seen; that is not
    // the user's order.
    if (type == QEvent::WindowActivate && !isHidden())
        m_focusedAt =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
    // Other events may delete the window (a deferred delete).
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
        return QWidget::event(event);
    const bool handled = QWidget::event(event);
    // Only Move, Resize and Show get here. The area is cleared before holdInside so that the move
    // and resize it makes do not re-enter this branch.
    if (m_holdArea) {
        const QMargins frame = framedBy(this);
        if (!frame.isNull()) {
            const QRect area = *m_holdArea;
            m_holdArea.reset();
            if (frame != m_heldFrame) {
                m_heldFrame = frame;
                holdInside(area, frame);
            }
        }
    }
    return handled;
}

void Window::closeEvent(QCloseEvent *event) {
    // A second close is accepted without running Event_Close again.
    if (m_closed) {
        event->accept();
        return;
    }
    // A window without a close box closes only when the program asks it to.
    if (event->spontaneous() && !m_design.closeBox) {
        event->ignore();
        return;
    }
    // Marked closed before the handler runs, so Show, Activate or Close called from it does
    // nothing.
    m_closed = true;
    Event_Close();
    event->accept();
    emit Closed();
}

void Window::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // A hidden or disabled default button lets the key fall through to normal handling.
        if (m_defaultButton && m_defaultButton->isVisible() && m_defaultButton->isEnabled()) {
            m_defaultButton->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace platform
