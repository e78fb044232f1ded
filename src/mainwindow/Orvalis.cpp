/*
 * The main window. The constructor places the tab panel holding both sheet lists, the toolbar, the
 * menu bar, the text-size buttons, the labels and a hidden opacity slider, then connects them to
 * the handlers below. OpenControls fills both lists from their sheets. Event_Open disables the
 * buttons that need a selection, restores the window size and text size from Module1's
 * preferences, centres the window and enables the Commands items. Event_Close writes the text size
 * and window size back and saves the preferences. Both lists share the row shading, and the entry
 * count shows the visible tab's list.
 */
#include "Orvalis.h"

#include "app/Module1.h"
#include "app/Preferences.h"
#include "app/WindowExtensions.h"
#include "mainwindow/MainMenuBar.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/SheetList.h"
#include "platform/Graphics.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/Numbers.h"
#include "platform/System.h"
#include "store/EntriesDatabase.h"
#include "store/Sheets.h"

#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using platform::AnchorBottom;
using platform::AnchorLeft;
using platform::AnchorRight;
using platform::AnchorTop;

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Tessary");
    d.size = QSize(1024, 600);
    d.resizable = true;
    d.closeBox = false;
    d.minimizeBox = true;
    d.maximizeBox = true;
    // The minimum equals the starting size, so the window never shrinks below the 1024 by 600 that
    // the controls below are placed for.
    d.minimumSize = QSize(1024, 600);
    d.maximumSize = QSize(32000, 32000);
    d.closesLast = true;        // its close stores what the other windows chose, the tips window's tick among them
    d.opensWithoutFocus = true; // the login hands the focus to one window once all are shown
    return d;
}

// A tab page holding one sheet list 20 pixels in from the panel's sides and bottom.
QWidget *sheetPage(platform::Listbox *list) {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(19, 12, 19, 19);
    layout->addWidget(list);
    return page;
}

QPushButton *textSizeButton(const char *caption) {
    auto *button = new QPushButton(QString::fromLatin1(caption));
    // Zero padding lets a two-digit caption fit the 37 by 19 pixel buttons placed below.
    button->setStyleSheet(QStringLiteral("padding: 0px;"));
    return button;
}

// The fill for even rows (0, 2, 4 and so on) drawn by both lists' cell painters.
const QColor ShadingColour(0xE3, 0xF6, 0xFA);

} // namespace

Orvalis::Orvalis() : platform::Window(design()) {
    // The one shared menu bar makes a widget for this window.
    SetMenuBarWidget(MainMenuBar::Instance()->CreateWidget(this));

    TabPanel1 = new QTabWidget;
    Listbox1 = new platform::Listbox(6);
    Listbox2 = new platform::Listbox(6);
    TabPanel1->addTab(sheetPage(Listbox1), QStringLiteral("My Passwords"));
    TabPanel1->addTab(sheetPage(Listbox2), QStringLiteral("My Telephone Numbers"));
    // Anchored on all four sides, the panel grows and shrinks with the window.
    Place(TabPanel1, 20, 14, 984, 532, AnchorLeft | AnchorTop | AnchorRight | AnchorBottom);

    MainToolbar1 = new MainToolbar;
    SetToolbarWidget(MainToolbar1);

    // The buttons run from 13 to 20 points, placed from Bsize8 at x 404 down to Bsize1 at x 86,
    // about 45 pixels apart, and anchored left and bottom so they stay along the bottom edge.
    Bsize8 = textSizeButton("20");
    Place(Bsize8, 404, 561, 37, 19, AnchorLeft | AnchorBottom);
    Bsize7 = textSizeButton("19");
    Place(Bsize7, 359, 561, 37, 19, AnchorLeft | AnchorBottom);
    Bsize6 = textSizeButton("18");
    Place(Bsize6, 314, 561, 37, 19, AnchorLeft | AnchorBottom);
    Bsize5 = textSizeButton("17");
    Place(Bsize5, 269, 561, 37, 19, AnchorLeft | AnchorBottom);
    Bsize4 = textSizeButton("16");
    Place(Bsize4, 224, 561, 37, 19, AnchorLeft | AnchorBottom);
    Bsize3 = textSizeButton("15");
    Place(Bsize3, 178, 561, 37, 19, AnchorLeft | AnchorBottom);
    Bsize2 = textSizeButton("14");
    Place(Bsize2, 132, 561, 37, 19, AnchorLeft | AnchorBottom);
    Bsize1 = textSizeButton("13");
    Place(Bsize1, 86, 561, 37, 19, AnchorLeft | AnchorBottom);

    Label1 = new platform::Label(QStringLiteral("Font Size"));
    Label1->setAlignment(Qt::AlignCenter);
    Place(Label1, 12, 562, 73, 18, AnchorLeft | AnchorBottom);
    Label2 = new platform::Label(QStringLiteral("Total Number Of Entries:"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(Label2, 753, 560, 157, 20, AnchorRight | AnchorBottom);
    TNOE = new platform::Label();
    TNOE->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Place(TNOE, 922, 560, 75, 20, AnchorRight | AnchorBottom);

    // The range 0 to 100 starts at 100, full opacity; the slider and Label3 are hidden.
    OpacitySlider = new QSlider(Qt::Horizontal);
    OpacitySlider->setRange(0, 100);
    OpacitySlider->setValue(100);
    OpacitySlider->setSingleStep(1);
    OpacitySlider->setPageStep(20);
    OpacitySlider->setTracking(true);
    OpacitySlider->setTickPosition(QSlider::TicksBelow);
    // The 15% in the tip is the floor that OpacitySlider_ValueChanged applies.
    OpacitySlider->setToolTip(QStringLiteral("Transparency 15% to 100%"));
    OpacitySlider->hide();
    Place(OpacitySlider, 558, 563, 160, 23, AnchorLeft | AnchorBottom);
    Label3 = new platform::Label(QStringLiteral("Window Opacity:"));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->hide();
    Place(Label3, 444, 560, 109, 20, AnchorLeft | AnchorBottom);

    connect(TabPanel1, &QTabWidget::currentChanged, this, &Orvalis::TabPanel1_Change);
    connect(Listbox1, &platform::Listbox::Change, this, &Orvalis::Listbox1_Change);
    connect(Listbox1, &platform::Listbox::DoubleClick, this, &Orvalis::Listbox1_DoubleClick);
    // Only Listbox1 gets a MouseDown callback, so only the password list opens a web site on a
    // contextual click.
    Listbox1->CellBackgroundPaint = [this](platform::Graphics &g, int row, int column) {
        return Listbox1_CellBackgroundPaint(g, row, column);
    };
    Listbox1->MouseDown = [this](int x, int y) {
        return Listbox1_MouseDown(x, y);
    };
    connect(Listbox2, &platform::Listbox::Change, this, &Orvalis::Listbox2_Change);
    connect(Listbox2, &platform::Listbox::DoubleClick, this, &Orvalis::Listbox2_DoubleClick);
    Listbox2->CellBackgroundPaint = [this](platform::Graphics &g, int row, int column) {
        return Listbox2_CellBackgroundPaint(g, row, column);
    };
    connect(MainToolbar1, &MainToolbar::Action, this, &Orvalis::MainToolbar1_Action);
    connect(Bsize8, &QPushButton::clicked, this, &Orvalis::Bsize8_Action);
    connect(Bsize7, &QPushButton::clicked, this, &Orvalis::Bsize7_Action);
    connect(Bsize6, &QPushButton::clicked, this, &Orvalis::Bsize6_Action);
    connect(Bsize5, &QPushButton::clicked, this, &Orvalis::Bsize5_Action);
    connect(Bsize4, &QPushButton::clicked, this, &Orvalis::Bsize4_Action);
    connect(Bsize3, &QPushButton::clicked, this, &Orvalis::Bsize3_Action);
    connect(Bsize2, &QPushButton::clicked, this, &Orvalis::Bsize2_Action);
    connect(Bsize1, &QPushButton::clicked, this, &Orvalis::Bsize1_Action);
    connect(OpacitySlider, &QSlider::valueChanged, this, &Orvalis::OpacitySlider_ValueChanged);

    // Menu handlers are added last, once every control exists.
    AddMenuHandlers();
}

int Orvalis::TabPanel1Value() const {
    return TabPanel1->currentIndex();
}

void Orvalis::OpenControls() {
    Listbox1_Open();
    Listbox2_Open();
}

// ---- Sheet lists -----------------------------------------------------------------------------

void Orvalis::TabPanel1_Change() {
    // Both selections are cleared so that no row chosen on the other tab stays selected behind it.
    Listbox1->SetListIndex(-1);
    Listbox2->SetListIndex(-1);
    // An index matching neither sheet leaves the count as it was.
    if (TabPanel1Value() == PasswordSheet.tab)
        EntryCount(Listbox1);
    else if (TabPanel1Value() == TelephoneSheet.tab)
        EntryCount(Listbox2);
}

void Orvalis::Listbox1_Open() {
    // Columns are laid out before rows are filled, and the sort runs only once the rows are in.
    SheetList::Layout(Listbox1, PasswordSheet);
    SheetList::Fill(Listbox1, PasswordSheet);
    SheetList::ReSort(Listbox1);
    EntryCount(Listbox1);
}

void Orvalis::Listbox1_Change() {
    selectionRule(Listbox1, true);
}

bool Orvalis::Listbox1_CellBackgroundPaint(platform::Graphics &g, qint64 row, qint64) {
    // Rows 0, 2 and 4 get the shading; rows 1, 3 and 5 keep the list's own background.
    if (row % 2 == 0) {
        g.ForeColor = ShadingColour;
        g.FillRect(0, 0, g.Width(), g.Height());
    }
    return false;
}

void Orvalis::Listbox1_DoubleClick() {
    openForEditing(PasswordSheet);
}

bool Orvalis::Listbox1_MouseDown(qint64 x, qint64 y) {
    // An ordinary click leaves everything to the list.
    if (!Listbox1->IsContextualClick())
        return false;
    // The row under the pointer is the one the user means; below the last row there is none.
    const int row = Listbox1->RowFromXY(int(x), int(y));
    if (row < 0)
        return false;
    // Selecting the row first matters because openWebSite works from Listbox1's current selection.
    Listbox1->SetListIndex(row);
    openWebSite();
    return false;
}

void Orvalis::Listbox2_Open() {
    SheetList::Layout(Listbox2, TelephoneSheet);
    SheetList::Fill(Listbox2, TelephoneSheet);
    SheetList::ReSort(Listbox2);
    EntryCount(Listbox2);
}

void Orvalis::Listbox2_Change() {
    selectionRule(Listbox2, false);
}

bool Orvalis::Listbox2_CellBackgroundPaint(platform::Graphics &g, qint64 row, qint64 column) {
    // The telephone list uses the same shading as the password list.
    return Listbox1_CellBackgroundPaint(g, row, column);
}

void Orvalis::Listbox2_DoubleClick() {
    openForEditing(TelephoneSheet);
}

void Orvalis::EntryCount(platform::Listbox *list) {
    // The count beside the lists is the visible sheet's, whichever list has just changed.
    const int tab = TabPanel1Value();
    // For example, on tab 1 a call passing Listbox1 still counts Listbox2's rows.
    const platform::Listbox *shown = tab == PasswordSheet.tab ? Listbox1 : tab == TelephoneSheet.tab ? Listbox2 : list;
    TNOE->SetText(QString());
    TNOE->SetText(QString::number(shown->ListCount()));
}

void Orvalis::selectionRule(platform::Listbox *list, bool withGo) {
    // Zero or several selected rows disable Edit and Delete. Go follows only the password list
    // (withGo is true from Listbox1_Change), and the telephone list leaves it as it was.
    const bool one = list->SelCount() == 1;
    MainToolbar1->DeleteButton->SetEnabled(one);
    MainToolbar1->EditButton->SetEnabled(one);
    if (withGo)
        MainToolbar1->GoButton->SetEnabled(one);
}

void Orvalis::openWebSite() {
    SheetList::OpenWebSite(Listbox1);
}

// ---- Opening, closing, text size, opacity ----------------------------------------------------

void Orvalis::Event_Open() {
    // These stay off until exactly one row is selected.
    MainToolbar1->DeleteButton->SetEnabled(false);
    MainToolbar1->EditButton->SetEnabled(false);
    MainToolbar1->GoButton->SetEnabled(false);

    Orvalis *self = platform::ImplicitInstance<Orvalis>();
    self->SetWidth(Module1::PrefsMainWindowWidth);
    self->SetHeight(Module1::PrefsMainWindowHeight);

    // The size is stored as text, so "16" becomes 16.0 through Val.
    Listbox1->SetTextSize(float(platform::Val(Module1::PrefsListboxSize)));
    Listbox2->SetTextSize(float(platform::Val(Module1::PrefsListboxSize)));

    SetTop(100);
    // On a screen 1920 wide with the window 1024 wide: 960 - 512 = 448, truncated to 448.
    const double left = platform::MainScreenSize().width() / 2.0 - Width() / 2.0;
    SetLeft(int(std::trunc(left)));
    // A stored size or that place may not suit this screen: every control must stay in reach.
    HoldInside(platform::MainScreenArea());

    for (platform::MenuItem *item :
         {CommandsChangeMasterPassword(), CommandsDeleteSheet(), CommandsExportCSV(), CommandsHelp(),
          CommandsImportCSV(), CommandsLockScreen(), CommandsRestoreDatabase(), CommandsShowTips(),
          CommandsCheckForNewVersion(), CommandsAbout(), CommandsPasswordGenerator()})
        item->Enable();

    // EntryCount shows the visible tab's list whichever list is passed, so this covers both tabs.
    EntryCount(Listbox1);
}

void Orvalis::Event_Close() {
    platform::EmptyClipboard();
    // Listbox1's size stands for both lists, since setTextSize always sets them together;
    // Event_Open reads this text back through Val.
    Module1::PrefsListboxSize = platform::Str(float(Listbox1->TextSize()));
    // The size the user chose, or the stored one: one session on a small screen does not shrink it for good.
    const QSize keep = SizeToKeep();
    Module1::PrefsMainWindowWidth = keep.width();
    Module1::PrefsMainWindowHeight = keep.height();
    // Writing comes after every preference above is set, so the saved file holds this session's
    // values.
    Preferences::Write();
}

void Orvalis::setTextSize(int points) {
    Listbox1->SetTextSize(points);
    Listbox2->SetTextSize(points);
    // The size is stored at once as text, and again from Listbox1 when the window closes.
    Module1::PrefsListboxSize = QString::number(points);
}

void Orvalis::Bsize8_Action() {
    // Each size button passes the number shown on its caption.
    setTextSize(20);
}

void Orvalis::Bsize7_Action() {
    setTextSize(19);
}

void Orvalis::Bsize6_Action() {
    setTextSize(18);
}

void Orvalis::Bsize5_Action() {
    setTextSize(17);
}

void Orvalis::Bsize4_Action() {
    setTextSize(16);
}

void Orvalis::Bsize3_Action() {
    setTextSize(15);
}

void Orvalis::Bsize2_Action() {
    setTextSize(14);
}

void Orvalis::Bsize1_Action() {
    setTextSize(13);
}

void Orvalis::OpacitySlider_ValueChanged() {
    // A value of 40 out of 100 gives 0.4; 10 gives 0.1, which the floor raises to 0.15, so even 0
    // leaves the window at 15%.
    const float quotient = float(double(OpacitySlider->value()) / double(OpacitySlider->maximum()));
    WindowExtensions::Opacity(this, float(std::max(0.15, double(quotient))));
}

QStringList Orvalis::ownDataFolders() {
    // The entries database's data folder and the preferences folder.
    return {EntriesDatabase::DataFolder(), Preferences::FolderPath()};
}
