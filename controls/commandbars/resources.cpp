/*
 * Keeps the command bars' resources in one process-wide instance, each kind in its own map keyed
 * by numeric id, where registering an id again replaces the earlier entry. GVPMenu's builders
 * append to the item vector and answer a menu reference so calls chain; Popup moves the chain into
 * the new submenu.
 */
#include "controls/commandbars/resources.h"

// Answers the same menu, so items chain, as menu.Item(...).Separator().Item(...).
GVPMenu& GVPMenu::Item(const QString& text, unsigned id, const QString& description) {
    items.push_back({text, id, nullptr, false, false, description});
    return *this;
}

GVPMenu& GVPMenu::Separator() {
    items.push_back({QString(), 0, nullptr, true, false, QString()});
    return *this;
}

GVPMenu& GVPMenu::Popup(const QString& text) {
    auto sub = std::make_shared<GVPMenu>();
    items.push_back({text, 0, sub, false, false, QString()});
    // The submenu lives behind the shared pointer in the new item, so the reference stays valid
    // after later appends reallocate the parent's item vector.
    return *sub;
}

GVPMenuPtr GVPMenu::FirstSubmenu() const {
    for (const auto& item : items)
        if (item.submenu)
            return item.submenu;
    return nullptr;
}

CGVPResources& CGVPResources::Instance() {
    // Built on the first call; C++ makes this initialisation thread-safe.
    static CGVPResources resources;
    return resources;
}

CGVPResources::CGVPResources() {
    // The toolkit's own texts.
    strings_[9300] = "&Add or Remove Buttons";
    strings_[9395] = "Reset";
    strings_[9349] = "Are you sure you want to reset the changes made to the '%s' toolbar?";
    strings_[9400] = "Toolbar Options\nToolbar Options";
    strings_[9401] = "Close\nClose";
    strings_[35001] = "Customize the toolbars\n&Customize...";
}

void CGVPResources::SetMenu(unsigned id, GVPMenuPtr menu) {
    menus_[id] = std::move(menu);
}

GVPMenuPtr CGVPResources::FindMenu(unsigned id) const {
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : it->second;
}

void CGVPResources::SetToolBar(unsigned id, GVPToolBarResource res) {
    // Icon names go into one map shared by all toolbars, so a command in two toolbars keeps the
    // name registered last.
    for (const auto& [cmd, name] : res.iconNames)
        icons_[cmd] = name;
    toolbars_[id] = std::move(res);
}

const GVPToolBarResource* CGVPResources::FindToolBar(unsigned id) const {
    auto it = toolbars_.find(id);
    return it == toolbars_.end() ? nullptr : &it->second;
}

void CGVPResources::SetString(unsigned id, const QString& text) {
    strings_[id] = text;
}

bool CGVPResources::LoadString(unsigned id, QString& text) const {
    auto it = strings_.find(id);
    if (it == strings_.end())
        return false;
    text = it->second;
    return true;
}

QString CGVPResources::String(unsigned id) const {
    QString text;
    // The text stays empty when the id is missing, so only LoadString can tell a missing entry
    // from an empty one.
    LoadString(id, text);
    return text;
}

void CGVPResources::SetAccelerators(unsigned id, GVPAcceleratorTable table) {
    accelerators_[id] = std::move(table);
}

const GVPAcceleratorTable* CGVPResources::FindAccelerators(unsigned id) const {
    auto it = accelerators_.find(id);
    return it == accelerators_.end() ? nullptr : &it->second;
}

QString CGVPResources::IconName(unsigned id) const {
    auto it = icons_.find(id);
    return it == icons_.end() ? QString() : it->second;
}
