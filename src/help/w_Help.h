/*
 * Declares the help centre window: its controls, held as public pointers, and one handler set per
 * topic label, which w_Help.cpp connects in addTopic and the constructor.
 */
#pragma once

#include "platform/Window.h"

class QFrame;
class QPushButton;
class QTextEdit;

namespace platform {
class Canvas;
class Label;
} // namespace platform

// The help centre: fifteen topics listed on a grey panel, the chosen topic's text beside them.
class w_Help : public platform::Window {
    Q_OBJECT
public:
    // Creates and places every control, then centres the window on the main screen.
    w_Help();

    // Controls, in creation order.
    QFrame *Rectangle1;
    // The first eight topic labels come first, then Label13, the two title labels Label14 and
    // Label15, and the remaining topics. Label14 and Label15 have no handlers.
    platform::Label *Label1;
    platform::Label *Label2;
    platform::Label *Label3;
    platform::Label *Label4;
    platform::Label *Label5;
    platform::Label *Label6;
    platform::Label *Label7;
    platform::Label *Label8;
    platform::Label *Label13;
    platform::Label *Label14;
    platform::Label *Label15;
    platform::Label *Label9;
    platform::Label *Label16;
    platform::Label *Label17;
    platform::Label *Label18;
    platform::Label *Label19;
    platform::Label *Label21;
    // The logo, drawn from the small resource image.
    platform::Canvas *Canvas1;
    // Read-only plain text of the chosen topic.
    QTextEdit *TextArea1;
    QPushButton *PushButton1;

    // Topic labels: bold while the pointer is over them; a mouse-down shows their topic.
    void Label1_MouseEnter();
    void Label1_MouseExit();
    // x and y are not used; the result is showTopic's.
    bool Label1_MouseDown(qint64 x, qint64 y);
    void Label2_MouseEnter();
    void Label2_MouseExit();
    bool Label2_MouseDown(qint64 x, qint64 y);
    void Label3_MouseEnter();
    void Label3_MouseExit();
    bool Label3_MouseDown(qint64 x, qint64 y);
    void Label4_MouseEnter();
    void Label4_MouseExit();
    bool Label4_MouseDown(qint64 x, qint64 y);
    void Label5_MouseEnter();
    void Label5_MouseExit();
    bool Label5_MouseDown(qint64 x, qint64 y);
    void Label6_MouseEnter();
    void Label6_MouseExit();
    bool Label6_MouseDown(qint64 x, qint64 y);
    void Label7_MouseEnter();
    void Label7_MouseExit();
    bool Label7_MouseDown(qint64 x, qint64 y);
    void Label8_MouseEnter();
    void Label8_MouseExit();
    bool Label8_MouseDown(qint64 x, qint64 y);
    void Label13_MouseEnter();
    void Label13_MouseExit();
    // Empty; OpenControls calls it before TextArea1_Open.
    void Label13_Open();
    bool Label13_MouseDown(qint64 x, qint64 y);
    void Label9_MouseEnter();
    void Label9_MouseExit();
    bool Label9_MouseDown(qint64 x, qint64 y);
    void Label16_MouseEnter();
    void Label16_MouseExit();
    bool Label16_MouseDown(qint64 x, qint64 y);
    void Label17_MouseEnter();
    void Label17_MouseExit();
    bool Label17_MouseDown(qint64 x, qint64 y);
    void Label18_MouseEnter();
    void Label18_MouseExit();
    bool Label18_MouseDown(qint64 x, qint64 y);
    void Label19_MouseEnter();
    void Label19_MouseExit();
    bool Label19_MouseDown(qint64 x, qint64 y);
    void Label21_MouseEnter();
    void Label21_MouseExit();
    bool Label21_MouseDown(qint64 x, qint64 y);
    void TextArea1_Open();
    void PushButton1_Action();

protected:
    // Overrides the platform Window's version; here it fills the text area with General
    // Information.
    void OpenControls() override;

private:
    // Makes one topic label at x 41 and the given top, widened to fit in bold, and connects its
    // three signals to the given handlers.
    platform::Label *addTopic(const char *caption, int top, int width, void (w_Help::*enter)(), void (w_Help::*exit)(),
                              bool (w_Help::*down)(qint64, qint64));
    // Sets the text area to the given text and returns false, the value each MouseDown handler
    // passes on.
    bool showTopic(const QString &text);
};
