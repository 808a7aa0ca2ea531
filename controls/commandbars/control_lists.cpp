/*
 * Expands placeholder controls into runs of temporary menu items each time their bar is sized: one
 * lists the frame's MDI child windows, one lists normal toolbars to toggle, one lists recent
 * files, and one clears items left after it. Each OnCalcDynamicSize removes the items it inserted
 * last time directly after the placeholder, then, outside customize mode, hides the placeholder
 * with kHideGeneric and inserts fresh buttons right after it through Insert. In customize mode the
 * placeholder stays visible and nothing is inserted.
 */
#include "controls/commandbars/control_lists.h"

#include "controls/commandbars/command_bar.h"
#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/frame_site.h"
#include "platform/qt/mdi_view.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// Base ID for window-list items: each child gets this base plus its creation-order position, and
// any control at or above it counts as an old window entry.
unsigned g_firstMdiChildId = 0xFF00;

// Removes the items a placeholder inserted at its last expansion.
template <class Pred> void RemoveOldItems(CGVPControl* placeholder, Pred isOld) {
    // Looks only at the control directly after the placeholder and removes it while isOld accepts
    // it; Remove reindexes, so the next control slides into that slot and the loop stops at the
    // first control that isn't old or at the end.
    CGVPControls* controls = placeholder->GetControls();
    if (!controls)
        return;
    for (;;) {
        CGVPControl* next = controls->GetAt(placeholder->GetIndex() + 1);
        if (!next || !isOld(next))
            break;
        controls->Remove(next);
    }
}

// Places item at position at as a temporary control and advances at, so successive calls keep
// items in order after the placeholder.
CGVPControl* Insert(CGVPControl* placeholder, CGVPControl* item, unsigned id,
                    const QString& parameter, int& at) {
    placeholder->GetControls()->AddControl(item, id, parameter, at, true);
    item->SetFlags(kFlagNoUpdate);
    ++at;
    return item;
}
} // namespace

unsigned CGVPControlWindowList::FirstMdiChildId() {
    return g_firstMdiChildId;
}
void CGVPControlWindowList::ResetFirstMdiChildId() {
    g_firstMdiChildId = 0xFF00;
}

void CGVPControlWindowList::OnCalcDynamicSize(int) {
    // Window entries are recognised by ID alone, so any control after this one with an ID at or
    // above the base is discarded too.
    RemoveOldItems(this, [](CGVPControl* c) { return unsigned(c->GetID()) >= g_firstMdiChildId; });
    if (IsCustomizeMode()) {
        SetHiddenMask(0);
        return;
    }
    CGVPCommandBar* bar = GetParent();
    CGVPFrameSite* site = bar ? bar->GetSite() : nullptr;
    QMdiArea* client = site ? site->MdiClient() : nullptr;
    if (!client) {
        SetHiddenMask(0);
        return;
    }
    SetHiddenMask(GetHiddenMask() | kHideGeneric);
    const QList<QMdiSubWindow*> children = client->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* active = platform::qt::CurrentChild(client);
    int at = GetIndex() + 1;
    int listed = 0;
    // At most nine windows are listed, numbered 1 to 9 as mnemonics; a hidden, non-minimized child
    // is skipped but still uses up its index i, e.g. with the second child hidden the third gets
    // ID base+2 and caption "&2 ...".
    for (int i = 0; i < children.size() && listed < 9; ++i) {
        QMdiSubWindow* child = children[i];
        if (!child->isVisible() && !child->isMinimized())
            continue;
        ++listed;
        auto* item = new CGVPControlButton;
        const QString text = child->windowTitle().left(255);
        Insert(this, item, g_firstMdiChildId + unsigned(i), QString(), at);
        item->SetCaption(QString("&%1 %2").arg(listed).arg(text));
        // Only the first window item starts a group, giving a separator before the list.
        item->SetBeginGroup(listed == 1);
        item->SetChecked(child == active ? 1 : 0);
    }
}

void CGVPControlToolbars::CGVPControlToolbar::Execute() {
    CGVPCommandBars* bars = GetCommandBars();
    // The tag holds the toolbar's index in the bars collection, set when the list was built; mouse
    // tracking ends before the toggle.
    const int index = GetTag();
    CGVPMouseManager::GetMouseManager()->EndTracking();
    if (bars)
        bars->ToggleToolBar(index);
}

void CGVPControlToolbars::OnCalcDynamicSize(int) {
    // Toolbar items are recognised by the parameter string they were inserted with.
    RemoveOldItems(this, [](CGVPControl* c) { return c->GetParameter() == "CGVPControlToolbar"; });
    if (IsCustomizeMode()) {
        SetHiddenMask(0);
        return;
    }
    SetHiddenMask(GetHiddenMask() | kHideGeneric);
    CGVPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    int at = GetIndex() + 1;
    for (int i = 0; i < bars->GetCount(); ++i) {
        CGVPCommandBar* bar = bars->GetToolBar(i);
        // Only normal bars are listed; ID and tag are the bar's index i, so skipped bars leave
        // gaps in the IDs.
        if (bar->GetType() != gvpBarTypeNormal)
            continue;
        auto* item = new CGVPControlToolbar;
        Insert(this, item, unsigned(i), "CGVPControlToolbar", at);
        item->SetTag(i);
        item->SetCaption(bar->GetTitle());
        item->SetChecked(bar->IsVisible() ? 1 : 0);
    }
}

void CGVPControlOleItems::OnCalcDynamicSize(int) {
    RemoveOldItems(this, [this](CGVPControl* c) {
        // The index test always holds for the control RemoveOldItems passes in, so the parameter
        // decides and a whole run of such items is cleared.
        return c->GetIndex() == GetIndex() + 1 && c->GetParameter() == "OLEMENUPOPUP";
    });
    SetHiddenMask(IsCustomizeMode() ? 0 : (GetHiddenMask() | kHideGeneric));
}

// Strips the current directory as a prefix, e.g. "/a/b/f.txt" with current dir "/a/b" gives
// "f.txt", and doubles each & so it shows literally instead of marking a mnemonic.
QString CGVPControlRecentFileList::DisplayName(const QString& path, const QString& currentDir) {
    QString name = path;
    const QString dir = QDir::cleanPath(currentDir) + "/";
    if (name.startsWith(dir))
        name = name.mid(dir.size());
    name.replace("&", "&&");
    return name;
}

void CGVPControlRecentFileList::OnCalcDynamicSize(int) {
    CGVPCommandBars* bars = GetCommandBars();
    if (!bars || !bars->GetRecentFiles().entries)
        return;
    const GVPRecentFileSource& recent = bars->GetRecentFiles();
    // Recent-file items occupy IDs 57616 to 57631, one per entry, at most sixteen.
    RemoveOldItems(this, [](CGVPControl* c) { return c->GetID() >= 57616 && c->GetID() <= 57631; });
    if (IsCustomizeMode()) {
        SetHiddenMask(0);
        SetEnabled(true);
        return;
    }
    const QStringList entries = recent.entries();
    // With no usable first entry the placeholder itself stays visible but disabled.
    if (entries.isEmpty() || entries.front().isEmpty()) {
        SetHiddenMask(0);
        SetEnabled(false);
        return;
    }
    SetHiddenMask(GetHiddenMask() | kHideGeneric);
    const QString current = QDir::currentPath();
    int at = GetIndex() + 1;
    for (int i = 0; i < entries.size() && i < 16; ++i) {
        // The list ends at the first empty entry.
        if (entries[i].isEmpty())
            break;
        auto* item = new CGVPControlButton;
        Insert(this, item, 57616u + unsigned(i), QString(), at);
        // The mnemonic digit is (startNumber + i + 1) mod 10, e.g. with startNumber 0 entries get
        // 1 to 9 and the tenth gets 0.
        item->SetCaption(QString("&%1 %2")
                             .arg((recent.startNumber + i + 1) % 10)
                             .arg(DisplayName(entries[i], current)));
        item->SetCaptionEndsInPath(true);
        // A separator comes before the list only when the placeholder isn't the bar's first
        // control.
        if (i == 0 && GetIndex() > 0)
            item->SetBeginGroup(true);
    }
}
