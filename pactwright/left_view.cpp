/*
 * Keeps a QTreeWidget in step with a CommandTreeModel built from the document's protocol, and
 * drives the window's grid from it. Each tree item stores its item number in column 0's user role.
 * A change of the current item passes that number to the grid's FillGrid unless quiet_ is set,
 * which Render and FollowGrid set around their own changes. Rebuild hints refill the whole model,
 * and CommandAdded hints add one node. Copy, cut and paste go through the services' scratch
 * command and scratch comments. Cut, paste, new and remove change the document, mark it modified
 * and send a hint that the document's views answer.
 */
#include "pactwright/left_view.h"

#include "pactwright/core/command_edits.h"
#include "pactwright/core/item_rows.h"
#include "pactwright/pactwright_ids.h"
#include "pactwright/pactwright_view.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"

#include <QHeaderView>
#include <QStyle>
#include <set>

using namespace pw_ids;
using platform::qt::ToQString;

namespace pactwright {

namespace {

constexpr int kItemRole = Qt::UserRole;

// A null item reads as 0, the same number as no selection.
int ItemNumber(const QTreeWidgetItem* item) {
    return item ? item->data(0, kItemRole).toInt() : 0;
}

// Recursively mirrors a model node and all its children as tree items, each carrying its node's
// item number.
QTreeWidgetItem* Build(const TreeNode& node) {
    auto* item = new QTreeWidgetItem(QStringList(ToQString(node.text)));
    item->setData(0, kItemRole, node.item);
    for (const TreeNode& child : node.children)
        item->addChild(Build(child));
    return item;
}

// Depth-first search from `item` for the first item with that number. It returns null when nothing
// matches, and also when it is started from null.
QTreeWidgetItem* FindItem(QTreeWidgetItem* item, int number) {
    if (!item || ItemNumber(item) == number)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = FindItem(item->child(i), number))
            return found;
    return nullptr;
}

} // namespace

CLeftView::CLeftView(CPactwrightDoc& doc, PactwrightServices& services, QWidget* parent)
    : QTreeWidget(parent), doc_(doc), services_(services) {
    setHeaderHidden(true);
    setColumnCount(1);
    // Each item keeps its whole text: a pane narrower than the widest one scrolls across it.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setRootIsDecorated(true);
    setSortingEnabled(false);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        if (!quiet_ && now && grid_)
            grid_->FillGrid(ItemNumber(now));
    });
    // Copy, cut and remove act on one command, so they are enabled only while the current item is
    // a leaf.
    auto single = [this](platform::qt::CommandUi& ui) { ui.Enable(SelectedIsSingle()); };
    Commands()
        .On(
            kEditCopy, [this] { OnEditCopy(); }, single)
        .On(
            kEditCut, [this] { OnEditCut(); }, single)
        .On(
            kEditPaste, [this] { OnEditPaste(); },
            [this](auto& ui) { ui.Enable(services_.scratch != nullptr); })
        .On(
            kRemoveCommand, [this] { OnRemoveCommand(); }, single)
        .On(kFilePrint,
            [this] {
                // Printing belongs to the grid; with no grid attached these commands do nothing.
                if (grid_)
                    grid_->PrintListing();
            })
        .On(kFilePrintPreview, [this] {
            if (grid_)
                grid_->PrintPreview();
        });
}

void CLeftView::OnInitialUpdate() {
    FillTree();
}

void CLeftView::FillTree() {
    model_.Fill(doc_.Protocol());
    Render(false);
}

// Open categories are remembered by their text because clear() deletes every item. After the
// rebuild, each category whose text matches is opened again. The root is always expanded.
void CLeftView::Render(bool keepExpanded) {
    std::set<QString> expanded;
    if (keepExpanded && topLevelItemCount() > 0) {
        QTreeWidgetItem* root = topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->isExpanded())
                expanded.insert(root->child(i)->text(0));
    }
    // clear() and the rebuild change the current item; quiet_ keeps those changes from refilling
    // the grid.
    quiet_ = true;
    clear();
    QTreeWidgetItem* root = Build(model_.Root());
    addTopLevelItem(root);
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i)
        if (expanded.count(root->child(i)->text(0)))
            root->child(i)->setExpanded(true);
    quiet_ = false;
    FollowGrid();
}

void CLeftView::FollowGrid() {
    if (!grid_ || topLevelItemCount() == 0)
        return;
    // The item of what the grid shows now, by the command itself: numbers may have moved.
    int item = grid_->ShownItem();
    // A positive shown item is treated as a command and found again by pointer, so its number is
    // its current 1-based position. For example, the command at index 2 becomes item 3. If the
    // command is gone, the device item is chosen.
    if (item > 0) {
        const CCmnd* shown = grid_->ShownCommand();
        item = kDeviceItem; // unless the command is still there
        const auto& list = doc_.Protocol().m_poCmndList;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == shown)
                item = static_cast<int>(i) + 1;
    }
    // While the grid shows a category, the tree selects nothing.
    if (item == kCategoryItem)
        return;
    if (QTreeWidgetItem* found = FindItem(topLevelItem(0), item)) {
        quiet_ = true;
        setCurrentItem(found);
        quiet_ = false;
    }
}

// Adds the content width of the column, both frame edges, and the style's scroll-bar width,
// whether or not the bar is showing.
int CLeftView::FittingWidth() const {
    return sizeHintForColumn(0) + 2 * frameWidth() +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int CLeftView::SelectedItem() const {
    return ItemNumber(currentItem());
}

void CLeftView::SelectItem(int item) {
    if (topLevelItemCount() == 0)
        return;
    if (QTreeWidgetItem* found = FindItem(topLevelItem(0), item)) {
        // Parents are opened so the item can be seen. quiet_ is not set, so the grid follows the
        // new selection.
        for (QTreeWidgetItem* up = found->parent(); up; up = up->parent())
            up->setExpanded(true);
        setCurrentItem(found);
    }
}

void CLeftView::ShowFirstItem() {
    if (currentItem() || topLevelItemCount() == 0)
        return;
    // Current but not selected, as the focus leaves it.
    setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

// Only a leaf counts; an item with children is a group.
bool CLeftView::SelectedIsSingle() const {
    const QTreeWidgetItem* item = currentItem();
    return item && item->childCount() == 0;
}

void CLeftView::OnUpdate(platform::View*, long hint, void* object) {
    // Rebuild rebuilds the model, which collapses every category. CommandAdded finds the new
    // command's index by pointer, adds only its node, sorts the root again and re-renders, keeping
    // open categories open. If the command is not in the list, nothing changes.
    if (hints::As<hints::Rebuild>(hint, object)) {
        FillTree();
    } else if (const auto* added = hints::As<hints::CommandAdded>(hint, object)) {
        const auto& list = doc_.Protocol().m_poCmndList;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == added->command) {
                model_.AddCommandNode(i, *list[i]);
                model_.SortRoot();
                Render(true);
                break;
            }
        }
    }
}

void CLeftView::CopyCommand(bool cut) {
    QTreeWidgetItem* selected = currentItem();
    if (!selected)
        return;
    // Groups are refused with a message before anything is copied.
    if (selected->childCount() > 0) {
        platform::ShowMessage("I can't do that with a group of commands.\nPlease select an "
                              "individual command to copy or cut.");
        return;
    }
    const int item = ItemNumber(selected);
    CCmnd* command = CommandOfItem(doc_.Protocol(), item);
    // Item numbers map to command index item - 1, so item 1 is m_poCmndList[0]. Without a command
    // or a scratch command, nothing happens.
    if (!command || !services_.scratch)
        return;
    CopyCommandTexts(*command, *services_.scratch);
    // The comment lines above the command and among its lines go with it.
    if (services_.scratchComments)
        *services_.scratchComments = doc_.CommentsOf(static_cast<std::size_t>(item - 1));
    // Cut removes the command only after it is in the scratch. Rebuild then redraws every view of
    // the document.
    if (cut) {
        doc_.RemoveCommand(static_cast<std::size_t>(item - 1));
        doc_.SetModifiedFlag(true);
        hints::Send(doc_, hints::Rebuild{});
    }
}

void CLeftView::Append(std::unique_ptr<CCmnd> command, CommandComments comments) {
    // The document places the command and returns it; the hint carries that pointer so each tree
    // can find the command's index.
    CCmnd* added = doc_.AppendCommand(std::move(command), std::move(comments));
    doc_.SetModifiedFlag(true);
    hints::Send(doc_, hints::CommandAdded{added});
}

void CLeftView::OnEditPaste() {
    if (!services_.scratch)
        return;
    // A fresh command is built from the scratch's name and texts, so the scratch stays intact for
    // later pastes. With no scratch comments, an empty set goes with it.
    auto command = std::make_unique<CCmnd>(services_.scratch->m_strName);
    CopyCommandTexts(*services_.scratch, *command);
    Append(std::move(command),
           services_.scratchComments ? *services_.scratchComments : CommandComments());
}

void CLeftView::OnNewCommand() {
    Append(MakeNewCommand());
}

void CLeftView::OnRemoveCommand() {
    QTreeWidgetItem* selected = currentItem();
    const int item = ItemNumber(selected);
    // Only items that map to a command can be removed; any other item returns without asking.
    if (!selected || !CommandOfItem(doc_.Protocol(), item))
        return;
    const std::string question = "Are you sure you want to delete the entire command\n\n\" " +
                                 platform::qt::FromQString(selected->text(0)) + " \" ?\n";
    if (platform::ShowMessage(question, platform::MsgButtons::YesNo, platform::MsgIcon::Question) !=
        platform::MsgResult::Yes)
        return;
    // Removal happens only after Yes, at index item - 1 as in CopyCommand.
    doc_.RemoveCommand(static_cast<std::size_t>(item - 1));
    doc_.SetModifiedFlag(true);
    hints::Send(doc_, hints::Rebuild{});
}

} // namespace pactwright
