#pragma once

#include "Seams.h"

#include <QString>

#include <initializer_list>
#include <optional>

namespace platform {

// A message of several lines, joined by the platform line ending (an empty text is an empty line).
QString MessageLines(std::initializer_list<QString> lines);

// An OK message box; waits for the user.
void MsgBox(const QString &text);

// A Yes/No message box with an empty title; true only for Yes. Return chooses the default answer,
// Escape No: a question whose Yes loses data should default to No.
bool MsgBoxYesNo(const QString &text, Answer defaultAnswer = Answer::Yes);

// The chosen file's native path, or nothing when cancelled.
std::optional<QString> OpenFileDialog(const QString &title, const QString &initialFolder, const QString &filter);
std::optional<QString> SaveFileDialog(const QString &title, const QString &initialFolder, const QString &proposedName,
                                      const QString &filter);

} // namespace platform
