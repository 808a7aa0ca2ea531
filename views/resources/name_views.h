// The tables of a script's inputs, outputs, flags and variables: a name and a comment per
// entry of the script's product copy. One grid class serves the four; the view's class chooses
// the product table it shows.
#pragma once

#include "views/resources/resource_view.h"

#include <array>

class CProduct;
struct CProductResource;
class CNameView;

class NameCel : public EditedCel<> {
public:
    explicit NameCel(CNameView& view);

    void OnTableKey(int key, int column, int row, int rows) override;
    bool ClearField(int column, int row) override;
    bool AllowEditFinish(int column, int row, CELEdit* editor, std::string& text,
                         bool cancelled) override;
    int GetCellTipText(int column, int row, int section, std::string& text) override;
    bool AllowCellReplace(int column, int row, std::string& text) override;
    void NotifyReplaceDone() override;

private:
    // Stores a typed or replaced text into the entry of a row, in the form the file holds; the
    // refusal's message when the file could not hold it.
    std::string StoreText(int column, int row, std::string& text);

    CNameView& view_;
    ReplaceOutcome replace_;
};

// What distinguishes the four tables beside their kind.
struct NameKind {
    const ViewKind& view;
    std::array<const char*, 2> headings;
    COLORREF background;
    CVLDoc::ColGroup widths;
    // The product's entries the table shows: how many, and the entry at an index below that.
    int (*count)(const CProduct& product);
    CProductResource& (*entry)(CProduct& product, std::size_t index);
};
extern const NameKind kInputNames;
extern const NameKind kOutputNames;
extern const NameKind kFlagNames;
extern const NameKind kVarNames;

class CNameView : public CResourceView {
public:
    CNameView(CVLDoc& doc, ViewServices& services, const NameKind& kind, QWidget* parent = nullptr);
    const char* ViewClassName() const override;
    void OnInitialUpdate() override;
    // Hint 0 (the product may have changed) shows the product's entries again.
    void OnUpdate(platform::View* sender, long hint, void* object) override;
    std::vector<int> MinimumWidths() const override { return {100, 100}; }
    CVLDoc::ColGroup WidthGroup() const override;

    // The rows from the product, keeping the active cell.
    void FillGrid();
    // The entries the table shows, and the entry of a row (null outside them).
    int EntryCount() const;
    CProductResource* Entry(int row) const;
    NameCel& Cel() { return *cel_; }
    const NameKind& Kind() const;

private:
    const NameKind& kind_;
    NameCel* cel_;
};

class CInputView : public CNameView {
public:
    CInputView(CVLDoc& doc, ViewServices& services) : CNameView(doc, services, kInputNames) {}
};
class COutputView : public CNameView {
public:
    COutputView(CVLDoc& doc, ViewServices& services) : CNameView(doc, services, kOutputNames) {}
};
class CFlagView : public CNameView {
public:
    CFlagView(CVLDoc& doc, ViewServices& services) : CNameView(doc, services, kFlagNames) {}
};
class CVarView : public CNameView {
public:
    CVarView(CVLDoc& doc, ViewServices& services) : CNameView(doc, services, kVarNames) {}
};
