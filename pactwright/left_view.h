// The left pane of a document window: the command tree. Selecting an item shows it in the grid
// of the same window; whole commands are copied, cut and pasted through the scratch command,
// made and removed here.
#pragma once

#include "pactwright/core/command_tree_model.h"
#include "pactwright/core/pactwright_doc.h"
#include "pactwright/pactwright_services.h"
#include "platform/qt/command_target.h"
#include "platform/qt/mdi_view.h"
#include "shell/command_handlers.h"

#include <QTreeWidget>

namespace pactwright {

class CPactwrightView;

class CLeftView : public QTreeWidget,
                  public platform::qt::MdiViewOf<platform::View>,
                  public shell::CommandHandlers<platform::qt::CommandTarget> {
public:
    CLeftView(CPactwrightDoc& doc, PactwrightServices& services, QWidget* parent = nullptr);

    const char* ViewClassName() const override { return "CLeftView"; }
    // The grid this tree drives: the one of its own window.
    void SetGridView(CPactwrightView* grid) { grid_ = grid; }
    CPactwrightView* GridView() const { return grid_; }

    void OnInitialUpdate() override;
    void OnUpdate(platform::View* sender, long hint, void* object) override;

    // Builds the tree anew: only the root expanded.
    void FillTree();
    // The item number of the selected item; 0 without a selection.
    int SelectedItem() const;
    // Selects the item of that number (the root for 0), telling the grid.
    void SelectItem(int item);
    // The first item made current, unless one is, as the tree makes it when it takes the focus
    // without one: the grid shows the device as the window opens, whether the window is active
    // or not (an inactive window's tree gets the focus only once the window is activated).
    void ShowFirstItem();
    // The width that shows every expanded item whole, with the frame and a vertical bar.
    int FittingWidth() const;

    void OnEditCopy() { CopyCommand(false); }
    void OnEditCut() { CopyCommand(true); }
    void OnEditPaste();
    void OnNewCommand();
    void OnRemoveCommand();

private:
    void CopyCommand(bool cut);
    // Adds the command at the end under a name of its own, with the comment lines it brings.
    void Append(std::unique_ptr<CCmnd> command, CommandComments comments = {});
    // Shows the model; `keepExpanded` keeps the categories open that were open.
    void Render(bool keepExpanded);
    // Selects, without telling the grid, the item of what the grid shows.
    void FollowGrid();
    bool SelectedIsSingle() const;

    CPactwrightDoc& doc_;
    PactwrightServices& services_;
    CPactwrightView* grid_ = nullptr;
    CommandTreeModel model_;
    bool quiet_ = false; // selection changes made here do not refill the grid
};

} // namespace pactwright
