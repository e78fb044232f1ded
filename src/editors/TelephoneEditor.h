#pragma once

#include "EntryEditor.h"

// The two editors of the telephone sheet share one design; only the heading and the caption of
// PushButton1 tell them apart.
class TelephoneEditor : public EntryEditor {
    Q_OBJECT
protected:
    TelephoneEditor(const QString &headingText, const QString &saveCaption);
};
