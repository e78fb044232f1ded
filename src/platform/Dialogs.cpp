/*
 * Puts up modal message boxes and file dialogs parented to the active window. Each request first
 * goes to a seam hook, and when that hook is set it answers in the window's place, so no window
 * opens. The public functions only pack their arguments into a MessageRequest or FileRequest for
 * the two helpers in the anonymous namespace.
 */
#include "Dialogs.h"

#include "Seams.h"
#include "System.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace platform {

namespace {

// An Ok box returns true whatever the user does.
bool ask(MessageKind kind, const QString &text, Answer defaultAnswer = Answer::Yes) {
    MessageRequest request{kind, QString(), text, defaultAnswer};
    if (seams().messageBox)
        return seams().messageBox(request);

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString(" ")); // an empty title; some window managers show the program name otherwise
    box.setText(text);
    // Plain text, so a message holding characters that look like markup is shown as written.
    box.setTextFormat(Qt::PlainText);
    if (kind == MessageKind::YesNo) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
        // Escape counts as No, whichever answer is the default.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return true;
}

std::optional<QString> chooseFile(const FileRequest &request) {
    if (seams().fileDialog)
        return seams().fileDialog(request);
    QString path;
    if (request.kind == FileRequest::Kind::Open) {
        path = QFileDialog::getOpenFileName(QApplication::activeWindow(), request.title, request.initialFolder,
                                            request.filter);
    } else {
        // A Save dialog starts on the proposed name inside the initial folder: folder /home/u and
        // name list.csv give /home/u/list.csv. Without a name it starts on the folder itself.
        const QString start = request.proposedName.isEmpty()
                                  ? request.initialFolder
                                  : QDir(request.initialFolder).filePath(request.proposedName);
        path = QFileDialog::getSaveFileName(QApplication::activeWindow(), request.title, start, request.filter);
    }
    // Qt's dialogs give an empty path on cancel, which becomes no value.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

QString MessageLines(std::initializer_list<QString> lines) {
    return QStringList(lines).join(QLatin1String(EndOfLine));
}

void MsgBox(const QString &text) {
    ask(MessageKind::Ok, text);
}

bool MsgBoxYesNo(const QString &text, Answer defaultAnswer) {
    return ask(MessageKind::YesNo, text, defaultAnswer);
}

std::optional<QString> OpenFileDialog(const QString &title, const QString &initialFolder, const QString &filter) {
    return chooseFile({FileRequest::Kind::Open, title, initialFolder, filter, QString()});
}

std::optional<QString> SaveFileDialog(const QString &title, const QString &initialFolder, const QString &proposedName,
                                      const QString &filter) {
    return chooseFile({FileRequest::Kind::Save, title, initialFolder, filter, proposedName});
}

} // namespace platform
