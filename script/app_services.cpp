/*
 * Gives the base services their defaults: each installation, list or settings accessor throws
 * MissingService through the noreturn Missing, so a program must override every one it uses.
 * FindProduct searches the product list by exact spelling, then in any case, and rereads unread
 * product files between attempts, free ones first. ProductCommand counts nested commands on the
 * services, and the held-file list that NoteHeldInThisCommand fills is cleared only when the
 * outermost command ends.
 */
#include "script/app_services.h"

#include "script/product.h"

#include <algorithm>

const std::string& AppServices::InstallDirectory() const {
    Missing("installation folder");
}
CProdList& AppServices::Products() {
    Missing("product list");
}
std::optional<std::size_t> AppServices::FindProduct(std::string_view name, bool& held) {
    held = false;
    // find asks Products() afresh on each call, so a product read in by a reread in between is
    // seen; an exact spelling is preferred over a match in any case.
    const auto find = [&]() -> std::optional<std::size_t> {
        const CProdList& products = Products();
        if (auto pos = products.FindByName(name))
            return pos;
        return products.FindByNameNoCase(name);
    };
    if (auto pos = find())
        return pos;
    // The files free now first: a file another program holds costs a wait, and a box, only where
    // the product is in none of the others.
    ReadFreeUnreadProducts();
    if (auto pos = find())
        return pos;
    // The empty path means every unread file was read or none was left; a non-empty one means a
    // held file was told in a box.
    const bool unread = !ReadUnreadProducts().empty();
    // A file freed during the wait for another may have had it.
    if (auto pos = find())
        return pos;
    // held is true only when the name is still absent and some file could not be read, e.g. one
    // file still held gives nullopt with held true.
    held = unread;
    return std::nullopt;
}

AppServices::ProductCommand::ProductCommand(AppServices& services) : services_(services) {
    ++services_.m_nProductCommands;
}

AppServices::ProductCommand::~ProductCommand() {
    // Only the outermost command's end clears the list, so a nested command keeps the files the
    // outer one found held.
    if (--services_.m_nProductCommands == 0)
        services_.m_HeldInCommand.clear();
}

bool AppServices::HeldInThisCommand(const std::string& path) const {
    return std::find(m_HeldInCommand.begin(), m_HeldInCommand.end(), path) != m_HeldInCommand.end();
}

void AppServices::NoteHeldInThisCommand(const std::string& path) {
    // Outside any command nothing is noted, so a held file is waited for and told again next time;
    // a path already listed is not added twice.
    if (m_nProductCommands > 0 && !HeldInThisCommand(path))
        m_HeldInCommand.push_back(path);
}

CProList& AppServices::Protocols() {
    Missing("protocol list");
}
CProtocol* AppServices::EventProtocol() {
    Missing("event protocol");
}
CImportTable* AppServices::ImportTable() {
    Missing("import table");
}
CDocList& AppServices::OpenDocuments() {
    Missing("list of open scripts");
}
AppServices::NewDocMode AppServices::NewDocumentMode() const {
    Missing("new-script mode");
}
platform::ViewTemplate* AppServices::CompileTemplate() {
    Missing("compile view template");
}
CommSettings& AppServices::Settings() {
    Missing("download settings");
}
CQuenlowList& AppServices::Devices() {
    Missing("networked device list");
}
void AppServices::SaveSettings() {
    Missing("settings store");
}
bool AppServices::CommandLineCompile() const {
    Missing("command-line state");
}
int AppServices::PopupDelayTicks() const {
    Missing("popup delay");
}
