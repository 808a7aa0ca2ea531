/*
 * Holds the ordered, reference-counted controls of one command bar and lays them out. Insertion
 * and removal paths end in Reindex, which rewrites each control's index, list pointer and parent
 * and notifies the bar, so a control's index_ matches its slot. Controls come from a type switch,
 * from menu items (where the frame site may supply or change them first) or from clones, and popup
 * controls get their own bar through MakePopupBar. CalcDynamicSize lets each control refresh
 * itself, measures visible ones into records_, wraps them into rows through Wrap, FitLength and
 * Arrange, and with LM_COMMIT writes rects, row rects, wrap flags and overflow hiding back to the
 * controls.
 */
#include "controls/commandbars/controls.h"

#include "controls/commandbars/command_bar.h"
#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/control_combo_edit.h"
#include "controls/commandbars/control_lists.h"
#include "controls/commandbars/control_popup.h"
#include "controls/commandbars/frame_site.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/popup_bar.h"
#include "controls/commandbars/resources.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace {

// Extra spacing in pixels before a control that begins a group, used alike by Wrap and Arrange so
// measured and placed lengths agree.
constexpr int kGroupGap = 6;

// The popup bar for a popup control: the frame may supply one, else a new one.
CGVPCommandBar* MakePopupBar(CGVPControls* controls, QString& caption, unsigned id) {
    // The site comes from the owning bar, or from the bars collection while the list has no bar
    // yet.
    CGVPCommandBar* bar = controls->GetCommandBar();
    CGVPFrameSite* site = nullptr;
    if (!bar && controls->GetCommandBars())
        site = controls->GetCommandBars()->GetSite();
    else if (bar)
        site = bar->GetSite();
    if (site) {
        GVP_CREATE_COMMANDBAR_INFO info;
        info.bPopup = true;
        info.strCaption = caption;
        info.nID = id;
        // A bar offered by the site is used only if it is a CGVPPopupBar, and may rename the
        // caption; any other offered bar is released and a fresh popup bar is built.
        if (site->OnCreateCommandBar(info) && dynamic_cast<CGVPPopupBar*>(info.pCommandBar)) {
            caption = info.strCaption;
            return info.pCommandBar;
        }
        if (info.pCommandBar)
            info.pCommandBar->InternalRelease();
    }
    auto* popup = new CGVPPopupBar;
    popup->SetCommandBars(controls->GetCommandBars());
    return popup;
}

} // namespace

CGVPControls::~CGVPControls() {
    // Releases every control and both saved snapshots.
    RemoveAll();
    if (savedDeep_)
        savedDeep_->InternalRelease();
    if (savedShallow_)
        savedShallow_->InternalRelease();
}

CGVPControl* CGVPControls::GetAt(int index) const {
    // Out-of-range indices, including -1, give null.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return controls_[size_t(index)];
}

CGVPControl* CGVPControls::GetNextInOrder(const CGVPControl* control) const {
    // Only a control that belongs to this list is followed; its index_ is kept current by Reindex.
    if (!control || control->controls_ != this)
        return nullptr;
    return GetAt(control->index_ + 1);
}

CGVPControl* CGVPControls::Add(int type, unsigned id, const QString& parameter, int before,
                               bool temporary) {
    CGVPControl* control = nullptr;
    switch (type) {
    case gvpControlButton:
        control = new CGVPControlButton;
        break;
    case gvpControlComboBox:
        control = new CGVPControlComboBox;
        break;
    case gvpControlEdit:
        control = new CGVPControlEdit;
        break;
    case gvpControlCustom:
        // Hosted windows are created by their owners; nothing of this system asks for one.
        return nullptr;
    // Any type not listed above, including popups, becomes a CGVPControlPopup whose bar is loaded
    // from the resource menu with this id, its caption taken from that menu's first item, up to
    // 1024 characters.
    default: {
        auto* popup = new CGVPControlPopup;
        QString caption;
        GVPMenuPtr submenu;
        if (id > 0) {
            if (auto menu = CGVPResources::Instance().FindMenu(id)) {
                submenu = menu->FirstSubmenu();
                if (!menu->items.empty())
                    caption = menu->items.front().text.left(1024);
            }
        }
        CGVPCommandBar* bar = MakePopupBar(this, caption, id);
        popup->SetCaption(caption);
        if (submenu)
            bar->LoadMenu(submenu.get());
        popup->SetCommandBar(bar);
        bar->InternalRelease(); // the control holds it now
        control = popup;
        break;
    }
    }
    control->SetType(type);
    control->SetParameter(parameter);
    control->SetTemporary(temporary);
    // A plain popup gets no ID; every other type, including the other popup kinds, takes id.
    if (type != gvpControlPopup)
        control->SetID(id);
    // A position outside 0..count appends, e.g. -1 or count+5 both place the control last.
    before = (before < 0 || before > GetCount()) ? GetCount() : before;
    controls_.insert(controls_.begin() + before, control);
    Reindex();
    return control;
}

CGVPControl* CGVPControls::AddControl(CGVPControl* control, unsigned id, const QString& parameter,
                                      int before, bool temporary) {
    // Takes an already built control; unlike Add, the ID is set whatever its type.
    control->SetParameter(parameter);
    control->SetTemporary(temporary);
    control->SetID(id);
    before = (before < 0 || before > GetCount()) ? GetCount() : before;
    controls_.insert(controls_.begin() + before, control);
    Reindex();
    return control;
}

CGVPControl* CGVPControls::InsertClone(const CGVPControl* control, int before, bool recursive) {
    // The clone, not the given control, is inserted and returned.
    CGVPControl* copy = control->Clone(recursive);
    before = (before < 0 || before > GetCount()) ? GetCount() : before;
    controls_.insert(controls_.begin() + before, copy);
    Reindex();
    return copy;
}

// Adds without Reindex; callers must Reindex afterwards so the new control's index, list pointer
// and parent are set.
void CGVPControls::Append(CGVPControl* control) {
    controls_.push_back(control);
}

CGVPControl* CGVPControls::CreateControlForItem(const GVPMenu* menu, int position) {
    if (!menu || position < 0 || position >= int(menu->items.size()))
        return nullptr;
    const GVPMenuItem& item = menu->items[size_t(position)];
    // Items with ID 0xFF00 yield no control.
    if (item.id == 0xFF00)
        return nullptr;
    unsigned id = item.id;
    QString text = item.text.left(1024);
    // Type starts from whether the item has a submenu; the frame site may then change ID, caption
    // or type, or supply the control itself.
    int type = item.submenu ? gvpControlPopup : gvpControlButton;

    CGVPFrameSite* site = nullptr;
    if (!bar_)
        site = commandBars_ ? commandBars_->GetSite() : nullptr;
    else
        site = bar_->GetSite();
    CGVPControl* control = nullptr;
    if (site) {
        GVP_CREATE_CONTROL_INFO info;
        info.nID = id;
        info.bToolBar = false;
        info.nIndex = position;
        info.pMenu = menu;
        info.pCommandBar = bar_;
        info.strCaption = text;
        info.controlType = type;
        if (site->OnCreateControl(info)) {
            id = info.nID;
            text = info.strCaption;
            type = info.controlType;
            control = info.pControl;
        }
    }
    if (!control) {
        switch (type) {
        case gvpControlButton:
            // Certain IDs select list placeholders that expand into items at sizing time; 57872
            // also needs this exact caption.
            if (id == 35000)
                control = new CGVPControlWindowList;
            else if (id == 59392)
                control = new CGVPControlToolbars;
            else if (id == 57872 && text == "<<OLE VERBS GO HERE>>")
                control = new CGVPControlOleItems;
            else if (id == 57616)
                control = new CGVPControlRecentFileList;
            else
                control = new CGVPControlButton;
            break;
        case gvpControlComboBox:
            control = new CGVPControlComboBox;
            break;
        case gvpControlEdit:
            control = new CGVPControlEdit;
            break;
        case gvpControlPopup:
        case gvpControlButtonPopup:
        case gvpControlSplitButtonPopup: {
            auto* popup = new CGVPControlPopup;
            // The popup bar's title is the caption without mnemonic markers.
            QString caption = CGVPPaintManager::StripMnemonics(text);
            CGVPCommandBar* bar = MakePopupBar(this, caption, id);
            bar->SetTitle(caption);
            if (item.submenu) {
                bar->LoadMenu(item.submenu.get());
            } else if (id > 0) {
                if (auto res = CGVPResources::Instance().FindMenu(id))
                    if (auto sub = res->FirstSubmenu())
                        bar->LoadMenu(sub.get());
            }
            popup->SetCommandBar(bar);
            bar->InternalRelease();
            control = popup;
            break;
        }
        default:
            return nullptr; // only types 1 to 6 can be created for an item
        }
        // A control supplied by the site keeps the type it already has.
        control->SetType(type);
    }
    control->SetID(id);
    if (!item.description.isEmpty())
        control->SetDescription(item.description);
    control->SetCaptionWithShortcut(text);
    control->SetItemDefault(item.isDefault);
    // Controls created for menu items always go at the end of the list.
    Append(control);
    Reindex();
    return control;
}

void CGVPControls::Remove(CGVPControl* control) {
    if (!control || control->controls_ != this)
        return;
    // Clears the bar's selection and keyboard target if they point at this control, so the bar
    // keeps no reference to a released control.
    if (bar_ && bar_->GetSelectedIndex() == control->index_ &&
        GetAt(bar_->GetSelectedIndex()) == control)
        bar_->SetSelected(-1);
    if (bar_ && bar_->GetKeyboardTarget() == control)
        bar_->SetKeyboardTarget(nullptr);
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end())
        return;
    controls_.erase(it);
    // Detached before release so the control no longer refers to this list or bar.
    control->controls_ = nullptr;
    control->SetParent(nullptr);
    control->InternalRelease();
    Reindex();
}

void CGVPControls::RemoveAll() {
    std::vector<CGVPControl*> old;
    // The vector is swapped out first, so the list is already empty while controls are released;
    // no Reindex or bar notification follows.
    old.swap(controls_);
    for (CGVPControl* c : old) {
        if (bar_ && bar_->GetKeyboardTarget() == c)
            bar_->SetKeyboardTarget(nullptr);
        c->controls_ = nullptr;
        c->SetParent(nullptr);
        c->InternalRelease();
    }
}

CGVPControl* CGVPControls::FindControl(int type, int id, bool visibleOnly, bool recursive) const {
    for (CGVPControl* c : controls_) {
        // Type 0 and id -1 match anything, and visibleOnly requires no hidden bits at all.
        if ((type == 0 || c->GetType() == type) && (id == -1 || c->GetID() == id) &&
            (!visibleOnly || c->GetHiddenMask() == 0))
            return c;
        // The search is depth first: a popup's subtree is searched right after the popup itself
        // fails to match, before later siblings.
        if (recursive && c->GetType() >= gvpControlPopup &&
            c->GetType() <= gvpControlSplitButtonPopup) {
            auto* popup = static_cast<CGVPControlPopup*>(c);
            if (popup->GetCommandBar() && popup->GetCommandBar()->GetControls())
                if (CGVPControl* found = popup->GetCommandBar()->GetControls()->FindControl(
                        type, id, visibleOnly, recursive))
                    return found;
        }
    }
    return nullptr;
}

CGVPControl* CGVPControls::HitTest(QPoint point) const {
    // Only controls with no hidden bits are hit; the first in list order wins where rects overlap.
    for (CGVPControl* c : controls_)
        if (c->GetHiddenMask() == 0 && c->GetRect().contains(point))
            return c;
    return nullptr;
}

// Walks from index by step, wrapping around, to the next control whose only hidden bit may be
// kHideScroll, optionally skipping kFlagSkipFocus. From index -1, forward starts at 0 and backward
// at the last, and neither wraps, giving -1 when none qualifies; coming back to index returns
// index. E.g. four controls, index 2, step 1, with 3 and 0 hidden: 3 fails, wraps to 0, fails, and
// 1 is returned.
int CGVPControls::GetNext(int index, int step, bool skipFlagged) const {
    const int n = GetCount();
    if (n == 0)
        return -1;
    int pos = index + step;
    if (index == -1 && step == -1)
        pos = n - 1;
    for (int guard = 0; guard <= n + 1; ++guard) {
        if (pos >= n) {
            if (index == -1 && step == 1)
                return -1;
            pos = 0;
        }
        if (pos < 0) {
            if (index == -1 && step == -1)
                return -1;
            pos = n - 1;
        }
        if (pos == index)
            return index;
        const CGVPControl* c = controls_[size_t(pos)];
        if ((c->GetHiddenMask() & ~kHideScroll) == 0 &&
            (!skipFlagged || !(c->GetFlags() & kFlagSkipFocus)))
            return pos;
        pos += step;
    }
    return index;
}

int CGVPControls::GetVisibleCount(bool strict) const {
    int count = 0;
    for (const CGVPControl* c : controls_)
        if (strict ? c->GetHiddenMask() == 0 : (c->GetHiddenMask() & ~kHideWrap) == 0)
            ++count;
    return count;
}

void CGVPControls::SetCommandBar(CGVPCommandBar* bar) {
    bar_ = bar;
    // Reindexing reparents existing controls to the new bar.
    if (!controls_.empty())
        Reindex();
}

void CGVPControls::Reindex() {
    for (size_t i = 0; i < controls_.size(); ++i) {
        controls_[i]->index_ = int(i);
        controls_[i]->controls_ = this;
        controls_[i]->SetParent(bar_);
    }
    if (bar_)
        bar_->OnControlsChanged();
}

CGVPControls* CGVPControls::Duplicate(bool recursive) const {
    // The copy keeps the bars collection but no bar; saved snapshots are copied too, the deep one
    // recursively.
    auto* copy = new CGVPControls;
    copy->commandBars_ = GetCommandBars();
    for (const CGVPControl* c : controls_)
        copy->Append(c->Clone(recursive));
    copy->Reindex();
    if (savedDeep_)
        copy->savedDeep_ = savedDeep_->Duplicate(true);
    if (savedShallow_)
        copy->savedShallow_ = savedShallow_->Duplicate(false);
    return copy;
}

void CGVPControls::SaveOriginalControls() {
    if (savedDeep_)
        savedDeep_->InternalRelease();
    if (savedShallow_)
        savedShallow_->InternalRelease();
    // Cleared before duplicating because Duplicate also copies the snapshots, which would
    // otherwise nest the old ones inside the new ones.
    savedDeep_ = savedShallow_ = nullptr;
    savedShallow_ = Duplicate(false);
    savedDeep_ = Duplicate(true);
}

bool CGVPControls::IsEqual(const CGVPControls* other) const {
    if (!other)
        return false;
    size_t i = 0, j = 0;
    // Temporary controls are skipped on both sides, so items inserted by list placeholders don't
    // count; the lists are equal only if both run out together.
    for (;;) {
        while (i < controls_.size() && controls_[i]->IsTemporary())
            ++i;
        while (j < other->controls_.size() && other->controls_[j]->IsTemporary())
            ++j;
        const bool endA = i >= controls_.size(), endB = j >= other->controls_.size();
        if (endA || endB)
            return endA && endB;
        if (!controls_[i]->IsEqual(other->controls_[j]))
            return false;
        ++i;
        ++j;
    }
}

CGVPCommandBars* CGVPControls::GetCommandBars() const {
    // A list with a bar takes the bar's collection; commandBars_ serves only a list without one.
    if (bar_)
        return bar_->GetCommandBars();
    return commandBars_;
}

// --- layout ---------------------------------------------------------------------------------

int CGVPControls::Wrap(int length) {
    // Sets wrap flags in records_ so no row exceeds length along the docking direction, and
    // returns the row count. When an item crosses length, the break moves back to the nearest
    // group start in the current row, else stays at the item, and the scan resumes after it. With
    // LM_HIDEWRAP, that item and all after it are marked overflow instead. E.g. widths 30, 30, 30,
    // the third starting a group, length 60: 30, 60, then 96 exceeds 60, so the third wraps and 2
    // is returned.
    const bool vertical = (mode_ & LM_VERTDOCK) != 0;
    auto extent = [vertical](const LayoutRecord& r) {
        return vertical ? r.size.height() : r.size.width();
    };
    int position = 0;
    bool first = true;
    int wraps = 0;
    const int n = int(records_.size());
    for (int i = 0; i < n; ++i) {
        LayoutRecord& r = records_[size_t(i)];
        r.wrap = false;
        r.overflow = false;
        if (!r.visible)
            continue;
        position += extent(r) + ((r.beginGroup && !first) ? kGroupGap : 0);
        if (position > length) {
            // The first visible item never overflows, so at least one control is always kept.
            if ((mode_ & LM_HIDEWRAP) && !first) {
                for (int j = i; j < n; ++j) {
                    records_[size_t(j)].overflow = true;
                    records_[size_t(j)].wrap = false;
                }
                mode_ |= LM_STRETCH;
                break;
            }
            int point = i;
            for (int j = i; j >= 0; --j) {
                const LayoutRecord& b = records_[size_t(j)];
                if (b.wrap)
                    break;
                if (b.visible && b.beginGroup) {
                    point = j;
                    break;
                }
            }
            records_[size_t(point)].wrap = true;
            position = extent(records_[size_t(point)]);
            ++wraps;
            // A real wrap sets LM_STRETCH in mode_, which later stretches a docked bar over its
            // full length.
            if (!(mode_ & LM_HIDEWRAP))
                mode_ |= LM_STRETCH;
            i = point;
        }
        first = false;
    }
    return wraps + 1;
}

QSize CGVPControls::Arrange(bool vertical) {
    // Gives each placed record a rect from its size and wrap flag and returns the bounding size.
    // Horizontally rows grow downward; vertically columns grow leftward from x=0, so rects have
    // negative x and width is cw - x, e.g. two 20-wide columns give x -20 and -40 and width 40;
    // Align shifts them right afterwards.
    int x = 0, y = 0, line = 0;
    int w = 0, h = 0;
    bool firstPlaced = true;
    for (LayoutRecord& r : records_) {
        if (!r.visible || r.overflow)
            continue;
        const int cw = r.size.width(), ch = r.size.height();
        if (!vertical) {
            if (r.wrap) {
                // A wrapped row starts below the previous row's tallest item, plus the gap if it
                // begins a group.
                y += line + (r.beginGroup ? kGroupGap : 0);
                x = 0;
                line = 0;
            } else if (r.beginGroup && !firstPlaced) {
                x += kGroupGap;
            }
            line = std::max(line, ch);
            r.rect = QRect(x, y, cw, ch);
            w = std::max(w, x + cw);
            h = std::max(h, y + ch);
            x += cw;
        } else {
            if (r.wrap) {
                x -= line + (r.beginGroup ? kGroupGap : 0);
                y = 0;
                line = 0;
            } else if (r.beginGroup && !firstPlaced) {
                y += kGroupGap;
            }
            line = std::max(line, cw);
            r.rect = QRect(x - cw, y, cw, ch);
            w = std::max(w, cw - x);
            h = std::max(h, y + ch);
            y += ch;
        }
        firstPlaced = false;
    }
    return {w, h};
}

void CGVPControls::FitLength(int length) {
    // Without LM_LENGTHY, length is a width: a binary search finds the smallest width that keeps
    // the row count Wrap(length) gave, then the rows are rewrapped at their arranged width so the
    // breaks match real extents.
    if (!(mode_ & LM_LENGTHY)) {
        const int rows = Wrap(length);
        if (Wrap(0) != rows && length > 0) {
            int low = 0, high = length;
            while (low < high) {
                const int middle = (low + high) / 2;
                if (Wrap(middle) == rows) {
                    high = middle;
                } else if (low == middle) {
                    Wrap(high);
                    break;
                } else {
                    low = middle;
                }
            }
            if (low >= high)
                Wrap(high);
        } else {
            Wrap(length);
        }
        Wrap(Arrange(false).width());
        return;
    }
    // With LM_LENGTHY, length is a height: widths between the Wrap(0) layout and the Wrap(32767)
    // layout are searched, narrowed by the arranged widths, for one whose height equals length,
    // giving up after 64 probes.
    Wrap(0);
    QSize narrow = Arrange(false);
    int low = narrow.width();
    int lowHeight = narrow.height();
    Wrap(32767);
    int high = Arrange(false).width();
    for (int guard = 0; low < high && guard < 64; ++guard) {
        const int middle = (low + high) / 2;
        Wrap(middle);
        const QSize s = Arrange(false);
        if (s.height() > length) {
            // A probe that reproduces the narrow layout can't move the search, so the wide layout
            // is used.
            if (s.width() == low && s.height() == lowHeight) {
                Wrap(high);
                break;
            }
            low = s.width();
            lowHeight = s.height();
        } else if (s.height() < length) {
            // A probe no narrower than high can't narrow the range, so the search stops.
            if (s.width() >= high)
                break;
            high = s.width();
        } else {
            break;
        }
    }
}

void CGVPControls::Align(const QMargins& border, const QSize& size, bool vertical) {
    const int n = int(records_.size());
    bool singleRow = true;
    bool seen = false;
    // Only one row exists when no placed record after the first wraps; that row then takes the
    // whole bar thickness.
    for (const LayoutRecord& r : records_) {
        if (!r.visible || r.overflow)
            continue;
        if (seen && r.wrap)
            singleRow = false;
        seen = true;
    }
    // Records are shifted by the border, and vertically also by the bar width, which moves
    // Arrange's negative x into the bar.
    for (LayoutRecord& r : records_)
        if (r.visible && !r.overflow)
            r.rect.translate(border.left() + (vertical ? size.width() : 0), border.top());
    int i = 0;
    while (i < n) {
        // One row: from a record up to the next wrapping one.
        int end = i;
        int thickness = 0;
        bool firstInRow = true;
        for (; end < n; ++end) {
            const LayoutRecord& r = records_[size_t(end)];
            if (!r.visible || r.overflow)
                continue;
            if (r.wrap && !firstInRow)
                break;
            firstInRow = false;
            // A row's thickness is its thickest placed item; each item is then centred across it
            // and its rowRect spans the row across the bar.
            thickness = std::max(thickness, vertical ? r.rect.width() : r.rect.height());
        }
        if (singleRow)
            thickness = vertical ? size.width() : size.height();
        int lineRight = 0;
        for (int k = i; k < end; ++k) {
            const LayoutRecord& r = records_[size_t(k)];
            if (r.visible && !r.overflow)
                lineRight = std::max(lineRight, r.rect.left() + r.rect.width());
        }
        for (int k = i; k < end; ++k) {
            LayoutRecord& r = records_[size_t(k)];
            if (!r.visible || r.overflow)
                continue;
            if (!vertical) {
                r.rowRect = QRect(border.left(), r.rect.top(), size.width(), thickness);
                r.rect.translate(0, (thickness - r.rect.height()) / 2);
            } else {
                // Columns are arranged flush right: centre within the column's extent.
                const int right = lineRight;
                r.rowRect = QRect(right - thickness, border.top(), thickness, size.height());
                r.rect.moveLeft(right - thickness + (thickness - r.rect.width()) / 2);
            }
        }
        i = std::max(end, i + 1);
    }
}

void CGVPControls::PlaceTrailing(const QMargins& border, const QSize& size, bool vertical) {
    // Moves the trailing run of kFlagRightAlign controls against the far border, last one first,
    // stopping at a control without the flag, one that would cross the near border, or the start
    // of the row (a wrapped record or the first placed one).
    int farEnd = vertical ? size.height() - border.bottom() : size.width() - border.right();
    int firstVisible = -1;
    for (int k = 0; k < int(records_.size()); ++k)
        if (records_[size_t(k)].visible && !records_[size_t(k)].overflow) {
            firstVisible = k;
            break;
        }
    for (int k = int(records_.size()) - 1; k >= 0; --k) {
        LayoutRecord& r = records_[size_t(k)];
        if (!r.visible || r.overflow)
            continue;
        if (!(controls_[size_t(k)]->GetFlags() & kFlagRightAlign))
            break;
        const int extent = vertical ? r.rect.height() : r.rect.width();
        const int start = farEnd - extent;
        if (start < (vertical ? border.top() : border.left()))
            break;
        if (vertical)
            r.rect.moveTop(start);
        else
            r.rect.moveLeft(start);
        farEnd = start;
        if (r.wrap || k == firstVisible)
            break;
    }
}

QSize CGVPControls::CalcDynamicSize(QPainter* dc, int length, int mode, const QMargins& border,
                                    int minWidth) {
    // Controls refresh last to first, so a placeholder that inserts or removes items after itself
    // doesn't shift the indices still to visit.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (CGVPControl* c = GetAt(i))
            c->OnCalcDynamicSize(mode);
    mode_ = mode;
    // A bar with nothing to show gets 23 by 22 inside its borders, raised to minWidth along its
    // thickness axis.
    if (GetVisibleCount(false) == 0) {
        QSize size(border.left() + border.right() + 23, border.top() + border.bottom() + 22);
        if (mode & LM_HORZDOCK)
            size.setHeight(std::max(size.height(), minWidth));
        else
            size.setWidth(std::max(size.width(), minWidth));
        return size;
    }
    QImage scratch;
    std::optional<QPainter> own;
    // Without a painter, one on a 1x1 scratch image supplies font metrics; own keeps it alive
    // until the function returns.
    if (!dc) {
        scratch = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        own.emplace(&scratch);
        dc = &*own;
    }
    CGVPPaintManager* pm = bar_ ? bar_->GetPaintManager() : ::GetPaintManager();
    records_.assign(controls_.size(), LayoutRecord{});
    for (size_t i = 0; i < controls_.size(); ++i) {
        CGVPControl* c = controls_[i];
        LayoutRecord& r = records_[i];
        r.rect = c->GetRect();
        // kHideWrap is ignored here, so controls hidden by the previous overflow are measured and
        // laid out again.
        r.visible = (c->GetHiddenMask() & ~kHideWrap) == 0;
        r.beginGroup = c->GetBeginGroup();
        if (r.visible) {
            if (pm && bar_)
                dc->setFont(pm->GetControlFont(bar_, c->IsDefaultItem()));
            r.size = c->GetSize(*dc);
        }
    }
    if (mode & LM_MRUWIDTH)
        length = bar_ ? bar_->GetRememberedWidth() : length;
    // A popup wraps at the bar's remembered width, or 32767 without a bar, then rewraps at the
    // width it actually arranged.
    if (mode & LM_POPUP) {
        const int remembered = bar_ ? bar_->GetRememberedWidth() : 32767;
        Wrap(remembered);
        Wrap(Arrange(false).width());
    } else if (mode & LM_HORZDOCK) {
        Wrap(length - border.left() - border.right());
    } else if (mode & LM_VERTDOCK) {
        Wrap(length - border.top() - border.bottom());
    } else {
        FitLength(length - ((mode & LM_LENGTHY) ? border.top() + border.bottom()
                                                : border.left() + border.right()));
    }
    const bool vertical = (mode & LM_VERTDOCK) != 0;
    QSize size = Arrange(vertical);
    // minWidth is reduced by the borders because size still excludes them here.
    if (minWidth > 0) {
        if (mode & LM_HORZDOCK)
            size.setHeight(std::max(size.height(), minWidth - border.top() - border.bottom()));
        else
            size.setWidth(std::max(size.width(), minWidth - border.left() - border.right()));
    }
    // Wrapping stretches a docked bar over its row; a floating bar keeps its own width.
    if ((mode & LM_STRETCH) || ((mode_ & LM_STRETCH) && (mode & (LM_HORZDOCK | LM_VERTDOCK)))) {
        if (vertical)
            size.setHeight(std::max(size.height(), length - border.top() - border.bottom()));
        else
            size.setWidth(std::max(size.width(), length - border.left() - border.right()));
    }
    // Align works on the inner size, while PlaceTrailing below needs the outer size to find the
    // far border.
    if (mode & LM_COMMIT)
        Align(border, size, vertical);
    size += QSize(border.left() + border.right(), border.top() + border.bottom());
    if (mode & LM_COMMIT) {
        PlaceTrailing(border, size, vertical);
        for (size_t i = 0; i < controls_.size(); ++i) {
            CGVPControl* c = controls_[i];
            const LayoutRecord& r = records_[i];
            // Overflowed controls gain kHideWrap and keep their old rect; all others lose it and
            // take the new rect.
            const int mask =
                r.overflow ? (c->GetHiddenMask() | kHideWrap) : (c->GetHiddenMask() & ~kHideWrap);
            if (mask != c->GetHiddenMask())
                c->SetHiddenMask(mask);
            c->SetRowRect(r.rowRect);
            if (!r.overflow)
                c->SetRect(r.rect);
            c->SetWrap(r.wrap);
        }
    }
    // records_ is only valid during this call.
    records_.clear();
    return size;
}
