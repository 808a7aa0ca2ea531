// The Open dialog of the three programs (Velmora's File Open and every request for a file to
// open, Pactwright's File Open): the toolkit's own file dialog, never the one a desktop's
// platform theme would put in its place, so keys typed right after the key that opens it, the
// rule that a program held up never takes the focus, and the fit to the screen hold on every
// desktop, as in Save As. It chooses one existing file and changes nothing on the disk.
#pragma once

#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace dialogs {

struct OpenFileRequest {
    QString title = QStringLiteral("Open File");
    // Where the dialog starts; empty: the current folder.
    QString folder;
    // "Velmora files (*.ksf);;All Files (*.*)": filters apart by ";;", the first one chosen.
    QString filter;
    // The filters' extensions matched in any case (".PCL" too).
    bool anyCase = false;
};

// Runs the dialog over `parent`'s window; the path chosen, or nothing when it was cancelled.
std::optional<std::string> RunOpenFile(QWidget* parent, const OpenFileRequest& request);

} // namespace dialogs
