#pragma once

#include "Picture.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QMenuBar;
#include <QPushButton>
class QToolBar;
class QVBoxLayout;

namespace platform {

enum Anchor { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };

// The area of a window that holds its controls at design positions; anchored controls follow resizes.
class ContentArea : public QWidget {
    Q_OBJECT
public:
    explicit ContentArea(QSize designSize, QWidget *parent);

    void Place(QWidget *control, int left, int top, int width, int height, int anchors);
    void SetBackdrop(Picture picture);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Placement {
        QPointer<QWidget> control;
        QRect design;
        int anchors;
    };
    void apply(const Placement &placement);

    QSize m_designSize;
    std::vector<Placement> m_placements;
    Picture m_backdrop;
};

// A top-level window built from a design: fixed or resizable content, optional menu bar and toolbar,
// a default button pressed by Return, and open and close handlers. Windows delete themselves once
// closed; the next use of their class builds a fresh one (see ImplicitInstance).
class Window : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Document, Dialog };

    struct Design {
        QString title;
        QSize size;
        Kind kind = Kind::Document;
        bool resizable = false;
        bool closeBox = true;
        bool minimizeBox = false;
        bool maximizeBox = false;
        QSize minimumSize;
        QSize maximumSize;
        QColor background; // invalid: the window's default
        // Quit closes it after every other window, so that its close handler sees what theirs stored.
        bool closesLast = false;
        // Its first showing leaves the focus where it is: whoever opens it hands the focus to one
        // window once all that opens with it is shown.
        bool opensWithoutFocus = false;
    };

    explicit Window(const Design &design);
    ~Window() override;

    ContentArea *Content() const { return m_content; }
    void Place(QWidget *control, int left, int top, int width, int height, int anchors = AnchorLeft | AnchorTop);
    void SetMenuBarWidget(QMenuBar *menuBar);
    void SetToolbarWidget(QToolBar *toolbar);
    void SetBackdrop(Picture picture) { m_content->SetBackdrop(std::move(picture)); }

    void SetDefaultButton(QPushButton *button);
    QPushButton *DefaultButton() const { return m_defaultButton; }

    // Runs the controls' open handlers and then Event_Open, and shows the window: the last step of
    // building it.
    void Open();
    // Shows the window in front and gives it the focus.
    void Show();
    // Shows the window, above the windows shown before it, leaving the focus where it is.
    void ShowWithoutFocus();
    // Brings a shown window to the front with the focus.
    void Activate();
    // Takes the window off the screen, keeping it open with what it holds, its place and whether it
    // had the focus; a showing brings it back at that place.
    void Hide();
    bool HadFocusWhenHidden() const { return m_hadFocus; }
    // When the window last took the focus, on a clock that only goes forward; windows that raise as
    // they take it stand in this order. Zero for one that never had it.
    qint64 LastFocusedAt() const { return m_focusedAt; }
    void Close();
    bool IsClosed() const { return m_closed; }
    bool ClosesLast() const { return m_design.closesLast; }

    // Keeps the window above its owner while both are open (transient for it), from the window's next
    // showing on. An owner that closes leaves the window on its own until it is given another.
    void SetOwner(Window *owner);

    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);
    // Width and height are those of the content area, without menu bar and toolbar.
    int Width() const;
    int Height() const;
    void SetWidth(qint64 width);
    void SetHeight(qint64 height);
    // Centres the window by its content size on the main screen's full size, each half truncated
    // toward zero.
    void CentreOnMainScreen();
    // The content size to open with next time: the size the user gave the window by resizing it, or
    // else the size the program last asked for, never one a small screen held it to; within the
    // design's minimum and maximum sizes.
    QSize SizeToKeep() const;

    // Keeps the whole window, its frame included, inside the area: smaller where it must be (below
    // its minimum size, or a fixed window below its design size, only where the area is smaller
    // still), then moved as little as it takes. Done again once the window system has framed the
    // window, whose frame is known only then.
    void HoldInside(const QRect &area);
    // The window system's frame around the window: its own once it is framed, before that the
    // frame of another window of the program.
    QMargins FrameMargins() const;

signals:
    void Closed();

protected:
    virtual void OpenControls() {}
    virtual void Event_Open() {}
    virtual void Event_Close() {}

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void resizeContent(QSize content);
    QSize withinDesign(QSize content) const;
    int chromeHeight() const;
    void holdInside(const QRect &area, const QMargins &frame);
    void showOverOwner();
    void showAgain();

    Design m_design;
    QVBoxLayout *m_layout;
    ContentArea *m_content;
    QMenuBar *m_menuBar = nullptr;
    QToolBar *m_toolbar = nullptr;
    QPointer<QPushButton> m_defaultButton;
    bool m_closed = false;
    std::optional<QRect> m_holdArea; // until the window system has framed the window
    QMargins m_heldFrame;
    QSize m_asked; // the content size the program asked for, within the design's bounds
    QSize m_given; // the content size the program gave the window, held to a screen or not
    QPointer<Window> m_owner;
    bool m_owned = false;
    std::optional<QPoint> m_keptPlace; // while hidden
    bool m_hadFocus = false;
    qint64 m_focusedAt = 0;
};

// The one shared instance of a window class: the open window, else a new one built from its design.
template <class W> QPointer<W> &ImplicitSlot() {
    static QPointer<W> slot;
    return slot;
}

// A new one is built with `args`.
template <class W, class... Args> W *ImplicitInstance(Args &&...args) {
    QPointer<W> &slot = ImplicitSlot<W>();
    if (!slot || slot->IsClosed()) {
        W *window = new W(std::forward<Args>(args)...);
        slot = window;
        window->Open();
    }
    return slot.data();
}

// The open window of a class, or nullptr; never builds one.
template <class W> W *OpenInstance() {
    QPointer<W> &slot = ImplicitSlot<W>();
    return slot && !slot->IsClosed() ? slot.data() : nullptr;
}

} // namespace platform
