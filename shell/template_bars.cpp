/*
 * Keeps an MDI frame's menu and keys in step with each child's template: FrameMade records a
 * child's template id and menu before it shows, and Activated, called on each change of current
 * child, rebuilds the frame's keys.
 */
#include "shell/template_bars.h"

#include "controls/commandbars/frame.h"
#include "controls/commandbars/resources.h"

#include <QMdiArea>

namespace shell {

// The frame keys are copied once here, so each rebuild starts from the frame's own keys and never
// keeps an earlier template's.
TemplateBars::TemplateBars(CGVPMDIFrameWnd& frame, unsigned fallbackMenu)
    : frame_(frame), fallbackMenu_(fallbackMenu), frameKeys_(*frame.GetAccelerators()) {
    // The keys follow the frame's current child as its menu does: they stay as they were while
    // the program is in the background or minimised.
    frame.OnCurrentChildChanged(this, [this](QMdiSubWindow* child) { Activated(child); });
}

void TemplateBars::FrameMade(QMdiSubWindow& child, const platform::qt::TemplateResources& resources,
                             bool fallback) {
    const unsigned id = unsigned(resources.id);
    frame_.SetChildTemplateId(&child, id);
    GVPMenuPtr menu = resources.hasMenu ? CGVPResources::Instance().FindMenu(id) : nullptr;
    if (!menu && fallback)
        menu = CGVPResources::Instance().FindMenu(fallbackMenu_);
    if (menu)
        frame_.SetChildMenu(&child, std::move(menu));
}

void TemplateBars::Activated(QMdiSubWindow* child) {
    // Keys start empty, so a child without an owning template, or whose template has no
    // accelerators, gets the frame keys alone.
    GVPAcceleratorTable keys;
    if (const platform::qt::MdiDocTemplate* owner = platform::qt::MdiDocTemplate::OfFrame(child);
        owner && owner->Resources().hasAccelerators)
        if (const GVPAcceleratorTable* own =
                CGVPResources::Instance().FindAccelerators(unsigned(owner->ResourceId())))
            keys = *own;
    keys.insert(keys.end(), frameKeys_.begin(), frameKeys_.end());
    frame_.SetAccelerators(std::move(keys));
}

} // namespace shell
