/*
 * Builds the help centre window: a grey panel of topic labels on the left, a logo and title, a
 * read-only text area on the right and a close button. Each topic label goes through addTopic,
 * which sizes it for bold text and wires its hover and mouse-down signals to this window's
 * handlers. Hovering sets a label bold and leaving clears it. A mouse-down passes that topic's
 * text from HelpTexts to showTopic, which replaces the whole text area. OpenControls fills the
 * text area with the General Information text, the same text that topic's label shows.
 */
#include "w_Help.h"

#include "Resources/HelpTexts.h"
#include "Resources/Resources.h"
#include "platform/ImageWell.h"
#include "platform/Label.h"
#include "platform/System.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The window's fixed layout: every Place call below works in this 851 by 613 frame, and the grey
// panel's height matches it.
platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Help Centre");
    d.size = QSize(851, 613);
    d.kind = platform::Window::Kind::Document;
    d.minimizeBox = true;
    return d;
}

// Arial where it is installed, else the metric-compatible faces most Linux desktops carry.
QFont topicTextFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

w_Help::w_Help() : platform::Window(design()) {
    Rectangle1 = new QFrame;
    Rectangle1->setFrameShape(QFrame::NoFrame);
    // Without auto-fill a QFrame does not paint its palette's Window colour, so the grey would not
    // show.
    Rectangle1->setAutoFillBackground(true);
    QPalette grey = Rectangle1->palette();
    grey.setColor(QPalette::Window, QColor(0xCC, 0xCC, 0xCC));
    Rectangle1->setPalette(grey);
    // The panel spans the full window height and the left 305 pixels. The topic labels at x 41 and
    // the logo sit on it, and the text area starts at x 325 to its right.
    Place(Rectangle1, 0, 0, 305, 613);

    // Each label shows the topic of the table, whatever its number.
    Label1 = addTopic("Adding New Entries", 148, 209, &w_Help::Label1_MouseEnter, &w_Help::Label1_MouseExit,
                      &w_Help::Label1_MouseDown);
    Label2 = addTopic("Editing Entries", 177, 209, &w_Help::Label2_MouseEnter, &w_Help::Label2_MouseExit,
                      &w_Help::Label2_MouseDown);
    Label3 = addTopic("Deleting Entries", 207, 209, &w_Help::Label3_MouseEnter, &w_Help::Label3_MouseExit,
                      &w_Help::Label3_MouseDown);
    Label4 = addTopic("Backup Database", 237, 209, &w_Help::Label4_MouseEnter, &w_Help::Label4_MouseExit,
                      &w_Help::Label4_MouseDown);
    Label5 = addTopic("Changing the Master Password", 355, 209, &w_Help::Label5_MouseEnter, &w_Help::Label5_MouseExit,
                      &w_Help::Label5_MouseDown);
    Label6 = addTopic("Import Data from Spreadsheets", 296, 209, &w_Help::Label6_MouseEnter, &w_Help::Label6_MouseExit,
                      &w_Help::Label6_MouseDown);
    Label7 = addTopic("Restore Database", 266, 209, &w_Help::Label7_MouseEnter, &w_Help::Label7_MouseExit,
                      &w_Help::Label7_MouseDown);
    Label8 = addTopic("Delete a Whole Sheet of Data", 385, 209, &w_Help::Label8_MouseEnter, &w_Help::Label8_MouseExit,
                      &w_Help::Label8_MouseDown);
    Label13 = addTopic("General Information", 89, 128, &w_Help::Label13_MouseEnter, &w_Help::Label13_MouseExit,
                       &w_Help::Label13_MouseDown);

    // Title and subtitle, not topics: they go straight to Place with fixed widths and get no mouse
    // handlers.
    Label14 = new platform::Label(QStringLiteral("Tessary"));
    Label14->SetBold(true);
    Label14->SetTextSize(16);
    Place(Label14, 41, 24, 113, 20);
    Label15 = new platform::Label(QStringLiteral("User Manual\r"));
    Place(Label15, 41, 51, 83, 23);

    Label9 = addTopic("Getting Started", 118, 128, &w_Help::Label9_MouseEnter, &w_Help::Label9_MouseExit,
                      &w_Help::Label9_MouseDown);
    Label16 = addTopic("Export Data to CSV", 326, 209, &w_Help::Label16_MouseEnter, &w_Help::Label16_MouseExit,
                       &w_Help::Label16_MouseDown);
    Label17 = addTopic("Quit and Lock Screen", 510, 209, &w_Help::Label17_MouseEnter, &w_Help::Label17_MouseExit,
                       &w_Help::Label17_MouseDown);
    Label18 = addTopic("Website Button", 417, 209, &w_Help::Label18_MouseEnter, &w_Help::Label18_MouseExit,
                       &w_Help::Label18_MouseDown);
    Label19 = addTopic("Password Generator", 449, 209, &w_Help::Label19_MouseEnter, &w_Help::Label19_MouseExit,
                       &w_Help::Label19_MouseDown);
    Label21 = addTopic("Text Size", 480, 209, &w_Help::Label21_MouseEnter, &w_Help::Label21_MouseExit,
                       &w_Help::Label21_MouseDown);

    Canvas1 = new platform::Canvas;
    // The logo image from Resources, drawn as the canvas backdrop near the panel's top right
    // corner.
    Canvas1->SetBackdrop(Resources::TessarySMALL());
    Place(Canvas1, 181, 20, 104, 103);

    TextArea1 = new QTextEdit;
    TextArea1->setReadOnly(true);
    // Rich text is refused; every topic is put in with setPlainText.
    TextArea1->setAcceptRichText(false);
    // Tab moves the focus on to the next control instead of being taken by the text area.
    TextArea1->setTabChangesFocus(true);
    TextArea1->setLineWrapMode(QTextEdit::WidgetWidth);
    // The vertical bar takes its room even for a short topic, so the width that text wraps at
    // stays the same from topic to topic.
    TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Uses the font fallback list from topicTextFont. The document margin below keeps 8 pixels
    // between the text and the frame.
    TextArea1->setFont(topicTextFont());
    TextArea1->document()->setDocumentMargin(8);
    QPalette paper = TextArea1->palette();
    paper.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    paper.setColor(QPalette::Text, QColor(0x00, 0x00, 0x00));
    // The selection shows only while the text area has the focus.
    paper.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    // Black selected text on the transparent inactive highlight reads as ordinary text once the
    // focus leaves.
    paper.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0x00, 0x00, 0x00));
    TextArea1->setPalette(paper);
    // On a screen smaller than the window, the text and "close" keep to the part that shows.
    Place(TextArea1, 325, 17, 506, 534,
          platform::AnchorLeft | platform::AnchorTop | platform::AnchorRight | platform::AnchorBottom);

    PushButton1 = new QPushButton(QStringLiteral("close"));
    // The button is neither default nor auto-default, so pressing Enter does not close the window
    // by way of it.
    PushButton1->setAutoDefault(false);
    PushButton1->setDefault(false);
    Place(PushButton1, 751, 563, 80, 30, platform::AnchorRight | platform::AnchorBottom);
    connect(PushButton1, &QPushButton::clicked, this, &w_Help::PushButton1_Action);

    // Centred, like the tips and About windows: a window manager would otherwise put it over the
    // main window's menus and toolbar. A screen smaller than the window still shows its title bar.
    CentreOnMainScreen();
    HoldInside(platform::MainScreenArea());
}

platform::Label *w_Help::addTopic(const char *caption, int top, int width, void (w_Help::*enter)(),
                                  void (w_Help::*exit)(), bool (w_Help::*down)(qint64, qint64)) {
    auto *label = new platform::Label(QString::fromLatin1(caption));
    // Wide system fonts would clip the longer captions once they turn bold; the panel has room.
    QFont bold = label->font();
    bold.setBold(true);
    // The width is the larger of the given width and the caption's bold advance plus 2. A caption
    // 230 pixels wide in bold gets 232, and one of 150 keeps 209. Measuring in bold up front
    // leaves room for the caption when the hover handlers turn bold on.
    width = qMax(width, QFontMetrics(bold).horizontalAdvance(label->text()) + 2);
    Place(label, 41, top, width, 20);
    connect(label, &platform::Label::MouseEnter, this, enter);
    connect(label, &platform::Label::MouseExit, this, exit);
    // The signal's int coordinates are widened to the handler's qint64 parameters through the
    // member pointer, and the handler's bool result is dropped here.
    connect(label, &platform::Label::MouseDown, this, [this, down](int x, int y) { (this->*down)(x, y); });
    return label;
}

void w_Help::OpenControls() {
    // Label13_Open does nothing, and TextArea1_Open then shows the General Information text, so
    // the window starts on that topic.
    Label13_Open();
    TextArea1_Open();
}

bool w_Help::showTopic(const QString &text) {
    // Replaces whatever topic was shown. The false is returned unchanged by every MouseDown
    // handler below.
    TextArea1->setPlainText(text);
    return false;
}

// clang-format off
void w_Help::Label1_MouseEnter() { Label1->SetBold(true); }
// Each topic gets the same trio: enter sets bold, exit clears it, and mouse-down ignores its
// coordinates and shows one HelpTexts topic.
void w_Help::Label1_MouseExit() { Label1->SetBold(false); }
bool w_Help::Label1_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Adding_New_Entries()); }
void w_Help::Label2_MouseEnter() { Label2->SetBold(true); }
void w_Help::Label2_MouseExit() { Label2->SetBold(false); }
bool w_Help::Label2_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Editing_Entries()); }
void w_Help::Label3_MouseEnter() { Label3->SetBold(true); }
void w_Help::Label3_MouseExit() { Label3->SetBold(false); }
bool w_Help::Label3_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Deleting_Entries()); }
void w_Help::Label4_MouseEnter() { Label4->SetBold(true); }
void w_Help::Label4_MouseExit() { Label4->SetBold(false); }
bool w_Help::Label4_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Backup_Database()); }
void w_Help::Label5_MouseEnter() { Label5->SetBold(true); }
void w_Help::Label5_MouseExit() { Label5->SetBold(false); }
bool w_Help::Label5_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Changing_The_Master_Password()); }
void w_Help::Label6_MouseEnter() { Label6->SetBold(true); }
void w_Help::Label6_MouseExit() { Label6->SetBold(false); }
bool w_Help::Label6_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Import_Database_From_Spreadsheet()); }
void w_Help::Label7_MouseEnter() { Label7->SetBold(true); }
void w_Help::Label7_MouseExit() { Label7->SetBold(false); }
bool w_Help::Label7_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Restore_Database()); }
void w_Help::Label8_MouseEnter() { Label8->SetBold(true); }
void w_Help::Label8_MouseExit() { Label8->SetBold(false); }
bool w_Help::Label8_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Delete_Whole_Sheet()); }
void w_Help::Label13_MouseEnter() { Label13->SetBold(true); }
void w_Help::Label13_MouseExit() { Label13->SetBold(false); }
// Empty: OpenControls calls it, and Label13's topic text is put in place by TextArea1_Open
// instead.
void w_Help::Label13_Open() {}
bool w_Help::Label13_MouseDown(qint64, qint64) { return showTopic(HelpTexts::General_Information()); }
void w_Help::Label9_MouseEnter() { Label9->SetBold(true); }
void w_Help::Label9_MouseExit() { Label9->SetBold(false); }
bool w_Help::Label9_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Getting_Started()); }
void w_Help::Label16_MouseEnter() { Label16->SetBold(true); }
void w_Help::Label16_MouseExit() { Label16->SetBold(false); }
bool w_Help::Label16_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Export_A_CSV_File()); }
void w_Help::Label17_MouseEnter() { Label17->SetBold(true); }
void w_Help::Label17_MouseExit() { Label17->SetBold(false); }
bool w_Help::Label17_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Quit_And_Lock_Screen()); }
void w_Help::Label18_MouseEnter() { Label18->SetBold(true); }
void w_Help::Label18_MouseExit() { Label18->SetBold(false); }
bool w_Help::Label18_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Website_Button()); }
void w_Help::Label19_MouseEnter() { Label19->SetBold(true); }
void w_Help::Label19_MouseExit() { Label19->SetBold(false); }
bool w_Help::Label19_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Password_Generator()); }
void w_Help::Label21_MouseEnter() { Label21->SetBold(true); }
void w_Help::Label21_MouseExit() { Label21->SetBold(false); }
bool w_Help::Label21_MouseDown(qint64, qint64) { return showTopic(HelpTexts::Text_Size()); }
// clang-format on

void w_Help::TextArea1_Open() {
    // The same text Label13_MouseDown shows, so the window opens as if General Information had
    // been chosen.
    TextArea1->setPlainText(HelpTexts::General_Information());
}

void w_Help::PushButton1_Action() {
    // Closes this window through the platform Window; this is the close button's only action.
    Close();
}
