/*
 * Registers the report views with the main frame's registry. Each image factory builds its view
 * only for an image document. The compile view registers as a typed view over a script document.
 * Pop-up requests are handed to reports::ShowPopup.
 */
#include "views/reports/register_report_views.h"

#include "link/dat_doc.h"
#include "platform/qt/mdi_template.h"
#include "script/view_kind.h"
#include "shell/typed_view.h"
#include "views/common/view_services.h"
#include "views/reports/compile_view.h"
#include "views/reports/list_views.h"
#include "views/reports/popup_dialog.h"

void RegisterReportViews(platform::qt::ViewRegistry& registry, ViewServices& services,
                         std::function<void(CDatDoc&)> datViewShown) {
    // The image views show compiled images only.
    registry.RegisterView(
        std::string(kImageKind.className),
        [datViewShown](platform::Document& document, QWidget*) -> platform::qt::CreatedView {
            // An empty CreatedView means this factory makes nothing for the document, so no other
            // document class gets an image view.
            if (!dynamic_cast<CDatDoc*>(&document))
                return {};
            // Each listing view gets its own copy of the callback, so every listing reports the
            // images it shows.
            auto* view = new CDatView(datViewShown);
            return {view, view};
        });
    registry.RegisterView(std::string(kImageDumpKind.className),
                          [](platform::Document& document, QWidget*) -> platform::qt::CreatedView {
                              if (!dynamic_cast<CDatDoc*>(&document))
                                  return {};
                              auto* view = new CDatHexView;
                              return {view, view};
                          });
    shell::RegisterTypedView<CCompileView, CVLDoc>(registry, std::string(kCompileViewKind.className), services);
    registry.RegisterDialog<::CPopupDlg>([](::CPopupDlg& request, QWidget* owner) {
        reports::ShowPopup(request, owner);
        // ShowPopup returns only after the window has been shown and destroyed, so the request is
        // reported as handled at that point.
        return true;
    });
}
