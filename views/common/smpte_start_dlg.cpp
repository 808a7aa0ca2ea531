/*
 * Dialog for a sequence's timecode trigger and chase start times: two groups, each behind a check
 * box, of hour/minute/second/frame edits, each group with a vertical scroll bar used as a spinner,
 * plus a reset/jam mode pair for the chase group. The eight edits are fields 0–7, trigger first.
 * focus_ holds the focused field plus one, and a spinner steps that field; Normalise then carries
 * or borrows across its four parts, and ShowTimes writes only the times back. Typing is read into
 * values_ through a full exchange, clamped to the field's range and mirrored on the spinner.
 */
#include "views/common/smpte_start_dlg.h"

#include "controls/dialogkit/data_exchange.h"
#include "controls/dialogkit/dialog_kit.h"
#include "platform/qt/qt_ui_services.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// IDs in field order: 0–3 are trigger H, M, S, F and 4–7 are chase H, M, S, F.
constexpr int kEditIds[8] = {184, 185, 186, 187, 188, 189, 190, 196};
// Row g holds group g's label IDs: the "Start Time" caption, then H, M, S, F.
constexpr int kLabelIds[2][5] = {{191, 192, 193, 194, 195}, {199, 200, 201, 202, 203}};
const char* const kLabelTexts[5] = {"Start Time", "H", "M", "S", "F"};

} // namespace

CSmpteStartDlg::CSmpteStartDlg(TimecodeStart& values, QWidget* parent)
    : ExchangeDialog(parent), values_(values) {
    placement = dialogs::CentreOnDesktop;
    setObjectName(QStringLiteral("dlg_163"));
    auto* layout = new QVBoxLayout(this);
    triggerOn_ = dialogs::MakeCheck(QStringLiteral("Trigger to Start Sequence"), 182, this);
    chaseOn_ = dialogs::MakeCheck(QStringLiteral("Chase Timecode"), 471, this);
    const QString groupTexts[2] = {QStringLiteral("Timecode Trigger"),
                                   QStringLiteral("Timcode Chase")};
    const int groupIds[2] = {480, 477};
    const int spinnerIds[2] = {197, 198};
    // g 0 is the trigger group and 1 the chase group; each group's check box is placed just above
    // it in the main layout.
    for (int g = 0; g < 2; ++g) {
        layout->addWidget(g == 0 ? triggerOn_ : chaseOn_);
        groups_[g] = dialogs::Named(new QGroupBox(groupTexts[g], this), groupIds[g]);
        auto* grid = new QGridLayout(groups_[g]);
        for (int l = 0; l < 5; ++l)
            labels_[g][l] = dialogs::Named(
                new QLabel(QString::fromLatin1(kLabelTexts[l]), groups_[g]), kLabelIds[g][l]);
        grid->addWidget(labels_[g][0], 1, 0);
        for (int f = 0; f < 4; ++f) {
            // The field index is g*4 + f, e.g. chase seconds is 4 + 2 = 6; FieldValue, FieldMax
            // and SetSpinner all use this index.
            QLineEdit*& edit = edits_[g * 4 + f];
            edit = dialogs::Named(new QLineEdit(groups_[g]), kEditIds[g * 4 + f]);
            edit->setMaximumWidth(40);
            // The filter catches focus entering this edit, which makes it the field the spinner
            // acts on.
            edit->installEventFilter(this);
            grid->addWidget(labels_[g][f + 1], 0, f + 1, Qt::AlignHCenter);
            grid->addWidget(edit, 1, f + 1);
            connect(edit, &QLineEdit::textEdited, this,
                    [this, field = g * 4 + f] { OnEdited(field); });
        }
        spinners_[g] = dialogs::Named(new QScrollBar(Qt::Vertical, groups_[g]), spinnerIds[g]);
        spinners_[g]->setFocusPolicy(Qt::NoFocus);
        spinners_[g]->setTracking(false); // a dragged thumb sets the field when let go
        spinners_[g]->setFixedHeight(spinners_[g]->sizeHint().width() * 2);
        grid->addWidget(spinners_[g], 1, 5);
        connect(spinners_[g], &QScrollBar::actionTriggered, this,
                [this, g](int action) { OnSpinner(g, action); });
        layout->addWidget(groups_[g]);
    }
    // The mode radios go in the third row of the chase group's grid, below the times.
    resetMode_ = dialogs::MakeRadio(QStringLiteral("Reset Mode"), 478, groups_[1]);
    jamMode_ = dialogs::MakeRadio(QStringLiteral("Jam Sync Mode"), 479, groups_[1]);
    auto* chaseGrid = static_cast<QGridLayout*>(groups_[1]->layout());
    chaseGrid->addWidget(resetMode_, 2, 0, 1, 3);
    chaseGrid->addWidget(jamMode_, 2, 3, 1, 3);
    layout->addWidget(dialogs::OkCancel(*this));
    // Ticking a box moves the spinner to that group's frames field (3 or 7); unticking only greys
    // the group.
    connect(triggerOn_, &QCheckBox::clicked, this, [this](bool on) {
        ApplyEnabling();
        if (on)
            SetFocusField(3);
    });
    connect(chaseOn_, &QCheckBox::clicked, this, [this](bool on) {
        ApplyEnabling();
        if (on)
            SetFocusField(7);
    });
}

// Frame-rate code 0 gives a last frame of 23, code 1 gives 24, and any other code gives 29.
int CSmpteStartDlg::LastFrame(int frameRateCode) {
    switch (frameRateCode) {
    case 0:
        return 23;
    case 1:
        return 24;
    default:
        return 29;
    }
}

// Carries an overflowing part into the next part up and borrows for a negative part, stopping at
// 00:00:00:00 and 23:59:59:last. Each part is checked once, so this handles a step of one rather
// than arbitrary values. E.g. with last frame 24, 01:59:59:25 becomes 02:00:00:00 and 01:00:00:-1
// becomes 00:59:59:24.
void CSmpteStartDlg::Normalise(std::array<int, 4>& t, int lastFrame) {
    int& h = t[0];
    int& m = t[1];
    int& s = t[2];
    int& f = t[3];
    if (f > lastFrame) {
        if (s < 59) {
            f = 0;
            ++s;
        } else if (m < 59) {
            f = s = 0;
            ++m;
        } else if (h < 23) {
            f = s = m = 0;
            ++h;
        } else {
            // At 23:59:59 the frame is held at the last frame instead of wrapping to midnight.
            f = lastFrame;
        }
    }
    if (s > 59) {
        if (m < 59) {
            s = 0;
            ++m;
        } else if (h < 23) {
            s = m = 0;
            ++h;
        } else {
            s = 59;
        }
    }
    if (m > 59) {
        if (h < 23) {
            m = 0;
            ++h;
        } else {
            m = 59;
        }
    }
    if (h > 23)
        h = 23;
    if (f < 0) {
        if (s > 0) {
            f = lastFrame;
            --s;
        } else if (m > 0) {
            s = 59;
            f = lastFrame;
            --m;
        } else if (h > 0) {
            m = s = 59;
            f = lastFrame;
            --h;
        } else {
            // At 00:00:00 a frame below zero stays at 0.
            f = 0;
        }
    }
    if (s < 0) {
        if (m > 0) {
            s = 59;
            --m;
        } else if (h > 0) {
            m = s = 59;
            --h;
        } else {
            s = 0;
        }
    }
    if (m < 0) {
        if (h > 0) {
            m = 59;
            --h;
        } else {
            m = 0;
        }
    }
    if (h < 0)
        h = 0;
}

// Exchanges the check boxes, all eight numbers and the chase mode; OnEdited also runs it as a
// read, so typing in one edit re-reads every field.
void CSmpteStartDlg::DoDataExchange(dialogs::DataExchange& dx) {
    dx.Check(triggerOn_, values_.triggerOn);
    for (int f = 0; f < 4; ++f)
        dx.Integer(edits_[f], values_.trigger[f]);
    dx.Check(chaseOn_, values_.chaseOn);
    for (int f = 0; f < 4; ++f)
        dx.Integer(edits_[4 + f], values_.chase[f]);
    dx.Radio({resetMode_, jamMode_}, values_.chaseMode);
}

// Only the eight times, so a spinner step does not rewrite the check boxes or the mode from
// values_.
void CSmpteStartDlg::ExchangeTimes(dialogs::DataExchange& dx) {
    for (int f = 0; f < 8; ++f)
        dx.Integer(edits_[f], FieldValue(f));
}

void CSmpteStartDlg::OnValuesShown() {
    setWindowTitle(QStringLiteral("Timecode Trigger of ") + platform::qt::ToQString(values_.name));
    // Set before the first SetFocusField, because FieldMax reads it for the frame fields.
    lastFrame_ = LastFrame(values_.frameRate);
    // Field 3 is the trigger frames field, so focus_ becomes 4.
    SetFocusField(3);
    ApplyEnabling();
}

void CSmpteStartDlg::closeEvent(QCloseEvent* event) {
    if (closeBox)
        closeBox();
    QDialog::closeEvent(event);
}

bool CSmpteStartDlg::eventFilter(QObject* watched, QEvent* event) {
    // Focus entering any edit retargets the spinner; the event is still passed on, so the edit
    // takes focus as usual.
    if (event->type() == QEvent::FocusIn) {
        for (int f = 0; f < 8; ++f)
            if (watched == edits_[f])
                SetFocusField(f);
    }
    return QDialog::eventFilter(watched, event);
}

// field % 4 picks the part: fields 2 and 6 are seconds with a maximum of 59, and fields 3 and 7
// are frames with lastFrame_.
int CSmpteStartDlg::FieldMax(int field) const {
    switch (field % 4) {
    case 0:
        return 23;
    case 3:
        return lastFrame_;
    default:
        return 59;
    }
}

// Returns a reference into values_, so both spinner steps and typing change the dialog's copy
// directly.
int& CSmpteStartDlg::FieldValue(int field) {
    return field < 4 ? values_.trigger[field] : values_.chase[field - 4];
}

// focus_ is field + 1, so that 0 can mean no field yet.
void CSmpteStartDlg::SetFocusField(int field) {
    focus_ = field + 1;
    SetSpinner(field);
}

void CSmpteStartDlg::SetSpinner(int field) {
    // The spinner runs from the maximum down, so that its up arrow raises the value.
    QScrollBar* spinner = spinners_[field / 4];
    const int max = FieldMax(field);
    // The range is reset on each call because the field may change, e.g. from hours (23) to
    // frames; seconds 10 with max 59 puts the bar at 49.
    spinner->setRange(0, max);
    // The value with the thumb: a thumb apart from its value is a move still to report.
    spinner->setValue(max - FieldValue(field));
}

void CSmpteStartDlg::ApplyEnabling() {
    const bool on[2] = {triggerOn_->isChecked(), chaseOn_->isChecked()};
    for (int g = 0; g < 2; ++g) {
        groups_[g]->setEnabled(on[g]);
        for (QLabel* label : labels_[g])
            label->setEnabled(on[g]);
        for (int f = 0; f < 4; ++f)
            edits_[g * 4 + f]->setEnabled(on[g]);
        spinners_[g]->setEnabled(on[g]);
    }
    // The mode radios follow the chase box.
    resetMode_->setEnabled(on[1]);
    jamMode_->setEnabled(on[1]);
}

// showing_ is set while the dialog writes edit text itself, so those writes are not taken as
// typing.
void CSmpteStartDlg::OnEdited(int field) {
    if (showing_)
        return;
    dialogs::DataExchange read = dialogs::DataExchange::Reading();
    // A failed read leaves the text and the spinner as they are.
    DoDataExchange(read);
    if (read.Failed())
        return;
    int& value = FieldValue(field);
    // E.g. 75 typed into minutes becomes 59 and the edit shows 59; unlike a spinner step, nothing
    // is carried.
    const int clamped = std::clamp(value, 0, FieldMax(field));
    if (clamped != value) {
        value = clamped;
        showing_ = true;
        edits_[field]->setText(QString::number(value));
        showing_ = false;
    }
    SetSpinner(field);
}

void CSmpteStartDlg::OnSpinner(int group, int action) {
    // A spinner greyed out by its box acts on nothing (disabling one reports a move).
    if (focus_ == 0 || !spinners_[group]->isEnabled())
        return;
    const int field = focus_ - 1;
    int& value = FieldValue(field);
    switch (action) {
    // The up arrow is SingleStepSub because the bar's range is inverted; a step past a limit is
    // carried by Normalise, e.g. seconds 59 up gives 0 and adds a minute.
    case QAbstractSlider::SliderSingleStepSub: // the up arrow
        ++value;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        --value;
        break;
    case QAbstractSlider::SliderMove:
        // Nothing changes while the thumb is dragged; the position is read once it is released.
        if (spinners_[group]->isSliderDown())
            return; // set when the thumb is let go
        // Converts the inverted position back, e.g. max 23 and position 3 give hour 20.
        value = FieldMax(field) - spinners_[group]->sliderPosition();
        break;
    default:
        // Page steps and other actions change nothing, and the bar is put back on the field's
        // value.
        SetSpinner(field);
        return;
    }
    // The whole group's four parts are normalised, because a step may carry into the neighbouring
    // parts.
    Normalise(field < 4 ? values_.trigger : values_.chase, lastFrame_);
    ShowTimes();
    SetSpinner(field);
}

void CSmpteStartDlg::ShowTimes() {
    // Only the times: the boxes and the mode stand as the user left them, which the members
    // learn only when the dialog is read.
    showing_ = true;
    // The showing exchange writes all eight edits from values_, and showing_ keeps OnEdited out
    // while it does.
    dialogs::DataExchange show = dialogs::DataExchange::Showing();
    ExchangeTimes(show);
    showing_ = false;
}
