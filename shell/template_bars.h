// The per-template menus and keys of an MDI main frame: each child frame shows its template's
// menu (a child whose template has none shows the fallback menu of the program's documents, when
// it asks for it), and the current child's template accelerators come before the frame's own.
#pragma once

#include "controls/commandbars/resources.h"
#include "platform/qt/mdi_template.h"

#include <QObject>

class CGVPMDIFrameWnd;
class QMdiSubWindow;

namespace shell {

class TemplateBars : public QObject {
public:
    TemplateBars(CGVPMDIFrameWnd& frame, unsigned fallbackMenu);

    // A template made `child`, before it first shows; `fallback`: a child without a menu of
    // its own shows the fallback menu.
    void FrameMade(QMdiSubWindow& child, const platform::qt::TemplateResources& resources,
                   bool fallback);

private:
    void Activated(QMdiSubWindow* child);

    CGVPMDIFrameWnd& frame_;
    unsigned fallbackMenu_;
    GVPAcceleratorTable frameKeys_;
};

} // namespace shell
