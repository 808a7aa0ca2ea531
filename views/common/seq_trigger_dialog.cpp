/*
 * Edits one of a sequence's triggers through a request object, with the trigger picked by the
 * request's index clamped to 0–3. The constructor builds three editable drop-downs and three radio
 * groups. On showing, DoDataExchange fills the lists from the document's product and shows the
 * trigger's names; on reading, it checks the names and writes them into the trigger. chosen_
 * records, per box, the row picked since the last keystroke: a picked row stores its entry's plain
 * name, while typed text is flattened to one line and truncated. The request's radio choices are
 * copied back only when the read did not fail.
 */
#include "views/common/seq_trigger_dialog.h"

#include "controls/dialogkit/dialog_kit.h"
#include "platform/one_line_text.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/qt_ui_services.h"
#include "script/dialog_requests.h"
#include "script/product.h"
#include "script/sequence.h"
#include "script/vl_doc.h"
#include "script/writable_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using platform::qt::FromQString;
using platform::qt::ToQString;

namespace {

// Typed names are cut to this many bytes before the file-text checks run.
constexpr std::size_t kMaxName = 255;

// The three texts as a refusal names them.
constexpr const char* kNouns[3] = {"The Input Name", "The Variable", "The Variable or Literal"};

// Fills an editable drop-down with `entries`, sorted by their display text as the list sorts.
void FillSorted(QComboBox* box, const std::vector<std::unique_ptr<CIOObject>>& entries) {
    // Sorts positions rather than entries, so each row's item data can hold its entry's index in
    // `entries`; StoreNames, ApplyEnabling and OnChosen use it to find the entry once the box's
    // order differs from the list's.
    std::vector<int> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // A stable sort keeps entries whose display text is equal ignoring case in list order, e.g.
    // two inputs both shown as "Door" stay input 1 then input 2.
    std::stable_sort(order.begin(), order.end(), [&entries](int a, int b) {
        return ToQString(entries[std::size_t(a)]->Display())
                   .compare(ToQString(entries[std::size_t(b)]->Display()), Qt::CaseInsensitive) < 0;
    });
    for (int i : order)
        box->addItem(ToQString(entries[std::size_t(i)]->Display()), i);
}

} // namespace

// An index outside 0–3 is clamped, so -1 gives the start title and 7 the reset title.
const char* CSeqTriggerDialog::TitlePrefix(int triggerIndex) {
    static const char* const kTitles[4] = {"Start Triggers of ", "Stop Triggers of ",
                                           "Pause Triggers of ", "Reset Triggers of "};
    return kTitles[std::clamp(triggerIndex, 0, 3)];
}

// Builds widgets only and reads nothing from the request; the lists and names arrive in
// DoDataExchange.
CSeqTriggerDialog::CSeqTriggerDialog(CSeqTriggerDlg& request, QWidget* parent)
    : ExchangeDialog(parent), request_(request) {
    placement = dialogs::CentreOnParent;
    setObjectName(QStringLiteral("dlg_138"));
    auto* layout = new QVBoxLayout(this);

    auto* input = new QGroupBox(QStringLiteral("Input Trigger"), this);
    auto* inputLayout = new QGridLayout(input);
    const int boxIds[3] = {214, 215, 216};
    // Box 0 is the input, box 1 the variable and box 2 the variable or literal; all three are
    // created here and placed into their groups below.
    for (int b = 0; b < 3; ++b) {
        boxes_[b] = dialogs::Named(new QComboBox(this), boxIds[b]);
        boxes_[b]->setEditable(true);
        // NoInsert keeps typed text out of the list, so rows stay one-to-one with lists_ and their
        // item data stays valid.
        boxes_[b]->setInsertPolicy(QComboBox::NoInsert);
        boxes_[b]->setMinimumWidth(220);
        // Qt raises activated only for a user's pick, not for setCurrentIndex, so chosen_ records
        // only real choices.
        connect(boxes_[b], &QComboBox::activated, this,
                [this, b](int index) { OnChosen(b, index); });
        // Any typing drops the recorded pick, so StoreNames falls back to the typed text;
        // textEdited is not raised by setEditText, so ShowNames and OnChosen's deferred rename
        // keep the pick.
        connect(boxes_[b]->lineEdit(), &QLineEdit::textEdited, this, [this, b] {
            chosen_[b] = -1;
            ApplyEnabling();
        });
    }
    inputLayout->addWidget(boxes_[0], 0, 0, 1, 2);
    edge_[0] = dialogs::MakeRadio(QStringLiteral("Active On ( Rising Edge )"), 212, input);
    edge_[1] = dialogs::MakeRadio(QStringLiteral("Active Off ( Falling Edge )"), 213, input);
    inputLayout->addWidget(edge_[0], 1, 0);
    inputLayout->addWidget(edge_[1], 1, 1);
    layout->addWidget(input);

    // Each radio group needs its own parent so that the three groups stay apart.
    auto* combineRow = new QWidget(this);
    auto* combineLayout = new QHBoxLayout(combineRow);
    combine_[0] = dialogs::MakeRadio(QStringLiteral("And"), 201, combineRow);
    combine_[1] = dialogs::MakeRadio(QStringLiteral("Or"), 202, combineRow);
    combineLayout->addWidget(combine_[0]);
    combineLayout->addWidget(combine_[1]);
    layout->addWidget(combineRow);

    auto* variable = new QGroupBox(QStringLiteral("Variable Trigger"), this);
    auto* variableLayout = new QGridLayout(variable);
    // Box 1 was created with the dialog as parent; adding it to this layout moves it into the
    // group.
    variableLayout->addWidget(boxes_[1], 0, 0, 1, 6);
    const char* const compareTexts[6] = {"EQ", "NEQ", "GT", "LT", "GE", "LE"};
    for (int c = 0; c < 6; ++c) {
        // Button c gets id 205 + c, e.g. GE is 209.
        comparison_[c] =
            dialogs::MakeRadio(QString::fromLatin1(compareTexts[c]), 205 + c, variable);
        variableLayout->addWidget(comparison_[c], 1, c);
    }
    variableLayout->addWidget(
        dialogs::Named(new QLabel(QStringLiteral("Variable or Literal"), variable), 217), 2, 0, 1,
        6);
    variableLayout->addWidget(boxes_[2], 3, 0, 1, 6);
    layout->addWidget(variable);
    layout->addWidget(dialogs::OkCancel(*this));
}

CSeqTriggerDialog::~CSeqTriggerDialog() = default;

// Rebuilds all three lists on each showing exchange; with no document or product, the boxes stay
// empty but can still be typed in.
void CSeqTriggerDialog::FillLists() {
    const CProduct* product = request_.document && request_.document->m_pProduct
                                  ? request_.document->m_pProduct.get()
                                  : nullptr;
    for (int b = 0; b < 3; ++b) {
        boxes_[std::size_t(b)]->clear();
        lists_[std::size_t(b)].clear();
        chosen_[std::size_t(b)] = -1;
    }
    if (product) {
        // The loop is bounded by both the product's count and the array size; entries are numbered
        // from 1.
        for (int i = 0; i < product->m_wInputs && i < CProduct::kMaxInputs; ++i)
            lists_[0].push_back(std::make_unique<CIOObject>(
                product->m_Inputs[std::size_t(i)].m_strName, CIOObject::Input, i + 1));
        // Boxes 1 and 2 each get their own copy of the variable list, because each box's item data
        // indexes its own list.
        for (int v = 1; v <= 2; ++v)
            for (int i = 0; i < product->m_wVars && i < CProduct::kMaxVars; ++i)
                lists_[std::size_t(v)].push_back(std::make_unique<CIOObject>(
                    product->m_Vars[std::size_t(i)].m_strName, CIOObject::Variable, i + 1));
    }
    for (int b = 0; b < 3; ++b)
        FillSorted(boxes_[std::size_t(b)], lists_[std::size_t(b)]);
}

// Shows each stored name as edit text with no row selected, so a name that matches no entry, such
// as a literal, still shows; with no sequence, no names are shown.
void CSeqTriggerDialog::ShowNames() {
    CSeq* seq = request_.sequence;
    if (!seq)
        return;
    const CTrigger& trigger =
        seq->m_aTriggers[std::size_t(std::clamp(request_.triggerIndex, 0, 3))];
    const std::string* texts[3] = {&trigger.m_strIoName, &trigger.m_strVariable,
                                   &trigger.m_strValue};
    for (int b = 0; b < 3; ++b) {
        boxes_[std::size_t(b)]->setCurrentIndex(-1);
        boxes_[std::size_t(b)]->setEditText(ToQString(*texts[b]));
    }
}

// All three names are built before the trigger is touched, so refusing any one of them leaves all
// three fields as they were.
void CSeqTriggerDialog::StoreNames(dialogs::DataExchange& dx) {
    CSeq* seq = request_.sequence;
    if (!seq)
        return;
    std::array<std::string, 3> names;
    for (int b = 0; b < 3; ++b) {
        const int chosen = chosen_[std::size_t(b)];
        std::string& name = names[std::size_t(b)];
        // A picked row stores the entry's Name(), not the Display() text the row shows.
        if (chosen >= 0) {
            const int entry = boxes_[std::size_t(b)]->itemData(chosen).toInt();
            name = lists_[std::size_t(b)][std::size_t(entry)]->Name();
        } else {
            // Typed text is collapsed to one line and cut to the first kMaxName bytes, e.g. 300
            // bytes keep 255.
            name = platform::OneLineText(FromQString(boxes_[std::size_t(b)]->currentText()));
            if (name.size() > kMaxName)
                name.resize(kMaxName);
        }
        // What the file could not hold is refused, the trigger left as it was; the rest is
        // taken in the form the file holds (a name's blanks as '_').
        if (const std::string refusal =
                UnwritableTextMessage(FileText::TriggerWord, name, kNouns[b]);
            !refusal.empty()) {
            // The failure points at this box's editor, and returning here leaves the remaining
            // boxes unchecked.
            dx.Fail(boxes_[std::size_t(b)]->lineEdit(), ToQString(refusal));
            return;
        }
        MakeTextWritable(FileText::TriggerWord, name);
    }
    // The file holds a value only after its variable: a value alone would go with the save.
    if (names[1].empty() && !names[2].empty()) {
        // E.g. an empty variable with the value "5" is refused as "There is no variable to compare
        // to 5"; a variable with no value passes.
        dx.Fail(boxes_[1]->lineEdit(), ToQString("There is no variable to compare to " + names[2]));
        return;
    }
    // The same clamped index as ShowNames, so the names go back to the trigger they were shown
    // from.
    CTrigger& trigger = seq->m_aTriggers[std::size_t(std::clamp(request_.triggerIndex, 0, 3))];
    trigger.m_strIoName = std::move(names[0]);
    trigger.m_strVariable = std::move(names[1]);
    trigger.m_strValue = std::move(names[2]);
}

// Showing refills the lists before showing the names, so the rows, lists_ and the reset chosen_
// agree. Reading stores the names first, so their failure state decides below whether the choices
// are copied back.
void CSeqTriggerDialog::DoDataExchange(dialogs::DataExchange& dx) {
    if (dx.IsReading())
        StoreNames(dx);
    else {
        FillLists();
        ShowNames();
    }
    // A choice outside its group shows no button checked and keeps its value on OK.
    int combine = request_.combine;
    // The request's 16-bit choices are exchanged as ints and cast back only after a read succeeds.
    int comparison = request_.comparison;
    dx.Radio({edge_[0], edge_[1]}, request_.goesOff);
    dx.Radio({combine_[0], combine_[1]}, combine);
    dx.Radio({comparison_[0], comparison_[1], comparison_[2], comparison_[3], comparison_[4],
              comparison_[5]},
             comparison);
    // A refused name also leaves combine and comparison in the request as they were.
    if (dx.IsReading() && !dx.Failed()) {
        request_.combine = std::uint16_t(combine);
        request_.comparison = std::uint16_t(comparison);
    }
}

// Runs after the values are shown, so ApplyEnabling sees the names ShowNames put in the boxes;
// with no sequence, the title is the trigger word alone.
void CSeqTriggerDialog::OnValuesShown() {
    CSeq* seq = request_.sequence;
    setWindowTitle(QString::fromLatin1(TitlePrefix(request_.triggerIndex)) +
                   (seq ? ToQString(seq->m_strName) : QString()));
    ApplyEnabling();
}

// index is a row of the sorted box, not of lists_; the row's item data gives the entry.
void CSeqTriggerDialog::OnChosen(int box, int index) {
    chosen_[std::size_t(box)] = index;
    ApplyEnabling();
    // After the list has shown the entry's full text, show the plain name in its place.
    QTimer::singleShot(0, this, [this, box, index] {
        const int entry = boxes_[std::size_t(box)]->itemData(index).toInt();
        const auto& list = lists_[std::size_t(box)];
        if (entry >= 0 && std::size_t(entry) < list.size())
            boxes_[std::size_t(box)]->setEditText(ToQString(list[std::size_t(entry)]->Name()));
    });
}

// The edge radios need an input name, and And/Or needs both an input and a variable; the third box
// and the comparison radios are not touched here.
void CSeqTriggerDialog::ApplyEnabling() {
    const auto text = [this](int b) {
        const int chosen = chosen_[std::size_t(b)];
        // A pick counts by its entry's Name() and typed text by the box text, the same choice
        // StoreNames makes, but without the one-line and length rules.
        if (chosen >= 0) {
            const int entry = boxes_[std::size_t(b)]->itemData(chosen).toInt();
            return ToQString(lists_[std::size_t(b)][std::size_t(entry)]->Name());
        }
        return boxes_[std::size_t(b)]->currentText();
    };
    const bool input = !text(0).isEmpty();
    const bool both = input && !text(1).isEmpty();
    for (QRadioButton* radio : edge_)
        radio->setEnabled(input);
    for (QRadioButton* radio : combine_)
        radio->setEnabled(both);
}

void RegisterSequenceDialogs(platform::qt::ViewRegistry& registry,
                             std::function<QWidget*()> parent) {
    // Each request gets a fresh dialog, and `parent` is called at that moment, not at
    // registration; the handler answers true only on Accepted.
    registry.RegisterDialog<CSeqTriggerDlg>([parent = std::move(parent)](CSeqTriggerDlg& request) {
        CSeqTriggerDialog dialog(request, parent ? parent() : nullptr);
        return dialog.Run() == QDialog::Accepted;
    });
}
