// The commands of the active window's document, asked after its view: a script's (close, save,
// compile, compiler options, the script's, unit's and SMPTE configuration) and a compiled image's
// (download, save, status, close).
#pragma once

#include "platform/qt/command_target.h"
#include "shell/command_handlers.h"

#include <functional>

class CDatDoc;
class CVLDoc;

// The suite's save question for a modified script, which it names by its title; Yes saves as
// File > Save does. Answers whether the script may close.
bool AskToSaveScript(CVLDoc& doc);
// The same question for a modified image (one opened from a kept copy is): Yes saves as File >
// Save does, which asks for a name.
bool AskToSaveImage(CDatDoc& doc);

class ScriptCommands : public shell::CommandHandlers<platform::qt::CommandTarget> {
public:
    // `close` closes the script on File > Close, once its changes are saved or given up.
    ScriptCommands(CVLDoc& doc, std::function<void(CVLDoc&)> close);
};

class ImageCommands : public shell::CommandHandlers<platform::qt::CommandTarget> {
public:
    explicit ImageCommands(CDatDoc& doc);
};
