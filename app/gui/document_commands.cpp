/*
 * Binds the menu's command ids to the active script's or compiled image's document methods.
 * Closing either first asks the save question, whose Yes saves as File > Save does; a script then
 * goes through the caller's close callback, an image by closing the frames of all its views.
 */
#include "app/gui/document_commands.h"

#include "app/command_ids.h"
#include "link/dat_doc.h"
#include "script/vl_doc.h"
#include "shell/save_prompt.h"

#include <vector>

using namespace vl_ids;

bool AskToSaveScript(CVLDoc& doc) {
    return shell::AskToSaveChanges(doc, shell::TitleOrUntitled(doc),
                                   [&doc] { return doc.OnFileSave(); });
}

bool AskToSaveImage(CDatDoc& doc) {
    return shell::AskToSaveChanges(doc, shell::TitleOrUntitled(doc),
                                   [&doc] { return doc.OnFileSave(); });
}

ScriptCommands::ScriptCommands(CVLDoc& doc, std::function<void(CVLDoc&)> close) {
    // Script saves go through SaveWithOpenTyping around the document's own save.
    Commands()
        .On(kFileClose,
            [&doc, close = std::move(close)] {
                // A refused save or a missing callback leaves the script open.
                if (AskToSaveScript(doc) && close)
                    close(doc);
            })
        .On(kFileSave,
            [&doc] { shell::SaveWithOpenTyping(doc, [&doc] { return doc.OnFileSave(); }); })
        .On(kFileSaveAs,
            [&doc] { shell::SaveWithOpenTyping(doc, [&doc] { return doc.OnFileSaveAs(); }); })
        .On(kCompileScript, [&doc] { doc.CompileScript(); })
        .On(kCompilerOptions, [&doc] { doc.OnCompilerOptions(); })
        .On(kCfgScript, [&doc] { doc.OnConfigureScript(); })
        .On(kCfgUnit, [&doc] { doc.OnConfigureUnit(); })
        .On(kCfgSmpte, [&doc] { doc.OnConfigureSmpte(); });
}

ImageCommands::ImageCommands(CDatDoc& doc) {
    // On an image the compile command downloads it.
    Commands()
        .On(kCompileScript, [&doc] { doc.OnDownload(); })
        .On(kFileSave, [&doc] { doc.OnFileSave(); })
        .On(kFileSaveAs, [&doc] { doc.OnFileSaveAs(); })
        .On(kFileStatus, [&doc] { doc.OnFileStatus(); })
        .On(kFileClose, [&doc] {
            if (!AskToSaveImage(doc))
                return;
            // The document goes with its last view.
            const std::vector<platform::View*> views = doc.Views();
            for (platform::View* view : views)
                view->CloseFrame();
        });
}
