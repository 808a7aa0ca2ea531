/*
 * Makes the commands the editor adds and copies one command's texts into another. FreeCommandName
 * gives a command a name that no other command of the protocol has, comparing names without regard
 * to case.
 */
#include "pactwright/core/command_edits.h"

#include "platform/paths.h"

#include <charconv>

namespace pactwright {

void CopyCommandTexts(const CCmnd& from, CCmnd& to) {
    to.m_strName = from.m_strName;
    to.m_strDescription = from.m_strDescription;
    to.m_strSupported = from.m_strSupported;
    to.m_strMessage = from.m_strMessage;
    to.m_strRetries = from.m_strRetries;
    to.m_strTimeout = from.m_strTimeout;
    to.m_strMessageAck = from.m_strMessageAck;
    to.m_strCompletionAck = from.m_strCompletionAck;
    to.m_strBytes = from.m_strBytes;
    // Parameter texts are copied slot by slot over the target's parameter array. The two counts
    // come after, so the target marks the same slots as filled.
    for (std::size_t n = 0; n < to.m_Params.size(); ++n)
        to.m_Params[n].m_strText = from.m_Params[n].m_strText;
    to.m_nParamCount = from.m_nParamCount;
    to.m_nByteCount = from.m_nByteCount;
}

std::unique_ptr<CCmnd> MakeNewCommand() {
    auto command = std::make_unique<CCmnd>("New Command");
    command->m_strDescription = "Description of Command";
    command->m_strMessage = "Message goes here";
    return command;
}

std::unique_ptr<CCmnd> MakeMessageOutCommand() {
    auto command = std::make_unique<CCmnd>("MessageOut");
    command->m_strDescription = "Sends a Data or local String out a port";
    command->m_strMessage = "@string(param2)";
    // The message sends the second parameter as a string. A count of 2 marks both slots as in use.
    command->m_Params[0].m_strText = "port, \"A valid Port\"";
    command->m_Params[1].m_strText = "datastring|string, \"A valid Data or local String\"";
    command->m_nParamCount = 2;
    return command;
}

std::string FreeCommandName(const CProtocol& protocol, const std::string& name) {
    const auto taken = [&](const std::string& candidate) {
        for (const auto& command : protocol.m_poCmndList)
            if (platform::EqualsNoCase(command->m_strName, candidate))
                return true;
        return false;
    };
    if (!taken(name))
        return name;
    // "Fan:Speed 2" copied again gives "Fan:Speed 3", not "Fan:Speed 2 2".
    std::string base = name;
    unsigned long number = 1;
    // Only a final blank followed by a plain number counts as a suffix. For "Fan:Speed 2" the
    // number is read as 2, the base becomes "Fan:Speed", and the first try is "Fan:Speed 3". "Mode
    // 07", "Fan 2a" or a suffix of a million or more stay whole, so the first try is "Mode 07 2".
    if (const std::size_t blank = name.rfind(' ');
        blank != std::string::npos && blank + 1 < name.size()) {
        const char* first = name.data() + blank + 1;
        const char* last = name.data() + name.size();
        unsigned long read = 0;
        const auto [end, ec] = std::from_chars(first, last, read);
        if (ec == std::errc() && end == last && *first != '0' && read < 1000000) {
            base = name.substr(0, blank);
            number = read;
        }
    }
    // Each try counts up by one, and only the protocol's own commands can take a name. With n
    // commands, at most n+1 candidates are tried.
    for (;;) {
        std::string candidate = base + " " + std::to_string(++number);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace pactwright
