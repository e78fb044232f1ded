#pragma once

#include "platform/Window.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;
class QPushButton;
struct Sheet;

namespace platform {
class Label;
}

// What the four entry editors share: the heading, five fields with their labels, the save (or
// update) button and Close, and writing the fields to the sheet's table.
class EntryEditor : public platform::Window {
    Q_OBJECT
public:
    platform::Label *Label1 = nullptr;
    QLineEdit *TextField1 = nullptr;
    QLineEdit *TextField2 = nullptr;
    QLineEdit *TextField3 = nullptr;
    QLineEdit *TextField4 = nullptr;
    platform::Label *Label2 = nullptr;
    platform::Label *Label3 = nullptr;
    platform::Label *Label4 = nullptr;
    platform::Label *Label5 = nullptr;
    QPushButton *PushButton1 = nullptr;
    QPushButton *PushButton2 = nullptr;
    QLineEdit *TextField5 = nullptr;
    platform::Label *Label6 = nullptr;

    // "Save Data" or "Update Data".
    virtual void PushButton1_Action() = 0;
    // "Close": the window goes, with whatever its fields hold.
    void PushButton2_Action();

protected:
    explicit EntryEditor(QSize contentSize);

    // The design gives text sizes in points of a 72-pixels-per-inch screen; set as pixel sizes they
    // keep the proportions the boxes were drawn for.
    static void SetDesignTextSize(QWidget *control, int size, bool bold);

    // Control builders; each places its control, so calling them in member order gives the tab order.
    platform::Label *heading(const QString &text, QRect box);
    QLineEdit *field(QRect box);
    platform::Label *fieldLabel(const QString &text, QRect box);
    QPushButton *button(const QString &caption, QRect box);
    // PushButton1 and PushButton2, attached to their handlers.
    QPushButton *saveButton(const QString &caption, QRect box);
    QPushButton *closeButton(QRect box);

    // PushButton1 becomes the default button; Tab goes down the fields, then to PushButton1 and
    // the other buttons.
    void Event_Open() override;
    void keyPressEvent(QKeyEvent *event) override;

    // The five field texts, in field order.
    void setFieldTexts(const QStringList &texts);

    // Inserts the fields as a new entry of the sheet and appends it to the main window's list.
    void saveNewEntry(const Sheet &sheet);
    // Rewrites the entry with this key and reloads the main window's list from the table.
    void updateEntry(const Sheet &sheet, qint64 key);

private:
    QLineEdit *textField(int index) const;
    // The texts as the sheet's table keeps them: trimmed, except a password, whose blanks may be part of it.
    QStringList storedTexts(const Sheet &sheet) const;
    bool writeFields(const QString &sql, const QStringList &values, std::optional<qint64> key, qint64 *newRowId);
};

// The field labels of each sheet, in field order; the trailing carriage return is part of the text.
inline const char *const PasswordFieldLabels[5] = {"Information:\r", "Website (URL):\r", "Username:\r", "Password:\r",
                                                   "Date Entered:\r"};
inline const char *const TelephoneFieldLabels[5] = {"Name:\r", "Address:\r", "Email:\r", "Home Phone:\r",
                                                    "Mobile Phone:\r"};
