// The Save As dialog of the programs that save files (Velmora's scripts and images,
// Pactwright's protocols): the toolkit's file dialog with a short title, what the user should
// know before choosing said in its body under the file name, and the chosen name checked by
// platform::ConfirmSaveName, asking again until one is taken or the dialog is cancelled.
#pragma once

#include "platform/replace_file.h"
#include "platform/save_name.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

class QWidget;

namespace dialogs {

struct SaveAsRequest {
    QString title = QStringLiteral("Save As");
    // The path (or name) offered.
    QString proposed;
    // "Protocol files (*.pcl)".
    QString filter;
    // ".pcl": given to a name typed without it.
    std::string defaultExtension;
    // Set when the document holds contents opened from a kept copy whose file may hold newer
    // ones (saved since, or nobody can tell: `since`): the body says so
    // (platform::SinceCopyText), and a choice of that file is asked about in words of its own
    // instead of the dialog's "already exists".
    std::string savedSince;
    platform::SinceCopy since;
    // Lines said under the file name, before the word on `savedSince`.
    QStringList notes;
    // The filter's extension matched in any case (".PCL" too), and given by the dialog itself.
    bool anyCase = false;
};

// Runs the dialog; the path taken, or nothing when it was cancelled. `answer` gets what the user
// answered about the path taken (platform::ConfirmSaveName): Yes to replacing that file's newer
// contents, and the file there as it was when the user agreed to replace it.
std::optional<std::string> RunSaveAs(QWidget* parent, const SaveAsRequest& request,
                                     platform::SaveNameAnswer* answer = nullptr);

} // namespace dialogs
