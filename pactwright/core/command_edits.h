// Whole commands: the ones the editor makes, and the copy through the scratch command that
// serves as the command clipboard.
#pragma once

#include "script/protocol.h"

#include <memory>
#include <string>

namespace pactwright {

// Name, texts, parameter texts, byte lines and both counts.
void CopyCommandTexts(const CCmnd& from, CCmnd& to);
// "New Command": no category, a description and a message to overwrite.
std::unique_ptr<CCmnd> MakeNewCommand();
// The one command of a new document.
std::unique_ptr<CCmnd> MakeMessageOutCommand();
// `name` when no command of `protocol` has it (capitals aside), else the first free one of
// `name` with " 2", " 3" and so on after it (a number it ends in already counts on from
// there): of two commands of one name, Velmora's event help shows only the first.
std::string FreeCommandName(const CProtocol& protocol, const std::string& name);

} // namespace pactwright
