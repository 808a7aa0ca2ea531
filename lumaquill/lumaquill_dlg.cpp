/*
 * A dialog of eight dimmer channels that feeds a DMX sender. Each channel has a slider, a value
 * field, a Set button and Grp and Ena boxes. A side panel holds the base channel, port, display
 * mode, the all-channel boxes and the buttons. Sliders are inverted, so the value is 255 minus the
 * position, and m_nRemembered keeps each slider's last position so a user move yields a delta that
 * grouped sliders follow. Each change marks the sender changed; a timer takes that flag and
 * publishes a snapshot of the enabled values, base and port. ShutDown, reached from done or the
 * destructor, stops the timer and the sender.
 */
#include "lumaquill/lumaquill_dlg.h"

#include "controls/dialogkit/dialog_kit.h"
#include "platform/ui_services.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <algorithm>

namespace lumaquill {

namespace {

// Position ends of every slider: kTop is the value 255 and kBottom the value 0.
constexpr int kTop = 0;
constexpr int kBottom = 255;

// A channel's slider: position 0 at the top is the value 255. Its filled part shows the value
// (empty at 0, full at 255), which the inverted position alone would turn upside down: the
// groove and handle are drawn as by a plain slider holding the value itself, at the same place.
class ChannelSlider : public QSlider {
public:
    explicit ChannelSlider(QWidget* parent) : QSlider(Qt::Vertical, parent) {}

protected:
    // Draws in two passes: the groove and handle from a mirrored copy of the option, then the tick
    // marks from the untouched option.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        QStyleOptionSlider value = option;
        value.upsideDown = !option.upsideDown;
        // Mirrors within the range: position 55 in 0 to 255 is drawn as 255 - 55 + 0 = 200.
        value.sliderPosition = option.maximum - option.sliderPosition + option.minimum;
        value.sliderValue = option.maximum - option.sliderValue + option.minimum;
        value.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        // Of the active parts, only the handle is kept, because the groove and handle are the only
        // parts drawn in this pass.
        if (option.activeSubControls & QStyle::SC_SliderHandle)
            value.activeSubControls = QStyle::SC_SliderHandle;
        painter.drawComplexControl(QStyle::CC_Slider, value);
        // The ticks as the positions place them.
        option.subControls = QStyle::SC_SliderTickmarks;
        painter.drawComplexControl(QStyle::CC_Slider, option);
    }
};

// Control ids.
constexpr int kIdSlider = 1000;
// Set ids are listed one per channel because they are not evenly spaced, unlike the other
// per-channel ids, which are a base id plus the channel index.
constexpr std::array<int, dmx::kChannels> kIdSet = {1008, 1010, 1011, 1012, 1013, 1014, 1015, 1016};
constexpr int kIdGroup = 1017;
constexpr int kIdSetAll = 1025;
constexpr int kIdEnable = 1026;
constexpr int kIdValue = 1034;
constexpr int kIdGroupAll = 1042;
constexpr int kIdBase = 1043;
constexpr int kIdLabel = 1044;
constexpr int kIdPercent = 1052;
constexpr int kIdValueDisplay = 1053;
constexpr int kIdPort = 1055;
constexpr int kIdEnableAll = 1059;
constexpr int kIdBlackout = 1060;
constexpr int kIdBaseUp = 1061;
constexpr int kIdBaseDown = 1062;
constexpr int kIdHelp = 1063;

using dialogs::Named;

// Turns a position into the shown number with integer division: position 55 is the value 200, and
// in percent 200 * 100 / 255 gives 78.
int ValueOfPosition(int position, bool percent) {
    const int value = kBottom - position;
    return percent ? value * 100 / 255 : value;
}

// A light bulb stands for the dimmer channels; the theme decides its look.
QIcon ProgramIcon() {
    // The first theme name with a non-null icon wins; if none has one, the result is an empty
    // icon, which the caller skips.
    for (const char* name : {"display-brightness", "display-brightness-symbolic", "weather-clear",
                             "weather-clear-symbolic"}) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        if (!icon.isNull()) {
            return icon;
        }
    }
    return {};
}

} // namespace

// BuildControls must run first, because OnInitDialog reads and sets the widgets it creates.
CLumaquillDlg::CLumaquillDlg(dmx::DmxSender& sender, QWidget* parent)
    : QDialog(parent), sender_(sender) {
    setWindowTitle(QStringLiteral("Lumaquill"));
    BuildControls();
    OnInitDialog();
}

CLumaquillDlg::~CLumaquillDlg() {
    ShutDown();
}

void CLumaquillDlg::BuildControls() {
    auto* channels = new QGridLayout;
    channels->setHorizontalSpacing(6);
    channels->setVerticalSpacing(4);
    for (int k = 0; k < dmx::kChannels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        auto* label = Named(new QLabel(QString::number(k + 1), this), kIdLabel + k);
        label->setAlignment(Qt::AlignCenter);
        QSlider* slider = Named(new ChannelSlider(this), kIdSlider + k);
        // Position 0 at the top, 255 at the bottom: the value is 255 minus the position.
        slider->setInvertedAppearance(true);
        // Turns the wheel and key steps around as well, so they move the handle the way the
        // flipped appearance shows.
        slider->setInvertedControls(true);
        slider->setMinimumHeight(200);
        auto* field = Named(new QLineEdit(this), kIdValue + k);
        field->setFixedWidth(44);
        field->setAlignment(Qt::AlignRight);
        auto* set = Named(new QPushButton(QStringLiteral("Set"), this), kIdSet[i]);
        set->setFixedWidth(44);
        auto* group = Named(new QCheckBox(QStringLiteral("Grp"), this), kIdGroup + k);
        auto* enable = Named(new QCheckBox(QStringLiteral("Ena"), this), kIdEnable + k);

        channels->addWidget(label, 0, k, Qt::AlignHCenter);
        channels->addWidget(slider, 1, k, Qt::AlignHCenter);
        channels->addWidget(field, 2, k, Qt::AlignHCenter);
        channels->addWidget(set, 3, k, Qt::AlignHCenter);
        channels->addWidget(group, 4, k, Qt::AlignLeft);
        channels->addWidget(enable, 5, k, Qt::AlignLeft);

        channelLabels_[i] = label;
        sliders_[i] = slider;
        valueFields_[i] = field;
        setButtons_[i] = set;
        groupBoxes_[i] = group;
        enableBoxes_[i] = enable;

        // Only the user's own actions (drag, keys, wheel, track clicks) run the slider rules; a
        // slider the program moves notifies nothing.
        connect(slider, &QAbstractSlider::actionTriggered, this, [this, slider, i](int) {
            // The flag is set only when the action will change the value, so an action at an end
            // stop leaves no stale flag for a later programmatic move.
            userAction_[i] = slider->sliderPosition() != slider->value();
        });
        connect(slider, &QAbstractSlider::valueChanged, this, [this, k, i](int) {
            // The flag is cleared before OnVScroll, so one user action runs the rules once.
            if (userAction_[i]) {
                userAction_[i] = false;
                OnVScroll(k);
            }
        });
        connect(set, &QPushButton::clicked, this, [this, k] { OnSet(k); });

        // Labels get no topic: F1 on them opens the general help, and their context menu is not
        // taken over.
        topics_[slider] = HelpTopic::Slider;
        topics_[field] = HelpTopic::ValueField;
        topics_[set] = HelpTopic::Set;
        topics_[group] = HelpTopic::Group;
        topics_[enable] = HelpTopic::Enable;
    }

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Base Addr"), this));
    auto* baseRow = new QHBoxLayout;
    baseField_ = Named(new QLineEdit(this), kIdBase);
    baseField_->setFixedWidth(52);
    baseField_->setAlignment(Qt::AlignRight);
    baseUp_ = Named(new QPushButton(QStringLiteral("+"), this), kIdBaseUp);
    baseDown_ = Named(new QPushButton(QStringLiteral("-"), this), kIdBaseDown);
    baseUp_->setFixedWidth(28);
    baseDown_->setFixedWidth(28);
    baseRow->addWidget(baseField_);
    baseRow->addWidget(baseUp_);
    baseRow->addWidget(baseDown_);
    baseRow->addStretch();
    side->addLayout(baseRow);

    auto* portBox = new QGroupBox(QStringLiteral("Port"), this);
    auto* portGrid = new QGridLayout(portBox);
    // Four ports in a two-by-two grid: p = 3 lands in row 1, column 1.
    for (int p = 0; p < 4; ++p) {
        auto* button =
            Named(new QRadioButton(QStringLiteral("COM%1").arg(p + 1), portBox), kIdPort + p);
        portGrid->addWidget(button, p / 2, p % 2);
        portButtons_[static_cast<std::size_t>(p)] = button;
        topics_[button] = HelpTopic::Port;
    }
    side->addWidget(portBox);

    auto* displayBox = new QGroupBox(QStringLiteral("Display"), this);
    auto* displayRow = new QHBoxLayout(displayBox);
    percentButton_ = Named(new QRadioButton(QStringLiteral("Percent"), displayBox), kIdPercent);
    valueButton_ = Named(new QRadioButton(QStringLiteral("Value"), displayBox), kIdValueDisplay);
    displayRow->addWidget(percentButton_);
    displayRow->addWidget(valueButton_);
    side->addWidget(displayBox);

    groupAll_ = Named(new QCheckBox(QStringLiteral("Grp All"), this), kIdGroupAll);
    enableAll_ = Named(new QCheckBox(QStringLiteral("Ena All"), this), kIdEnableAll);
    side->addWidget(groupAll_);
    side->addWidget(enableAll_);
    side->addStretch();
    setAll_ = Named(new QPushButton(QStringLiteral("Set All"), this), kIdSetAll);
    // The default button, so Enter presses Set All.
    setAll_->setDefault(true);
    blackout_ = Named(new QPushButton(QStringLiteral("Blackout"), this), kIdBlackout);
    help_ = Named(new QPushButton(QStringLiteral("Help"), this), kIdHelp);
    side->addWidget(setAll_);
    side->addWidget(blackout_);
    side->addWidget(help_);

    auto* top = new QHBoxLayout(this);
    top->addLayout(channels, 1);
    top->addSpacing(8);
    top->addLayout(side);

    topics_[setAll_] = HelpTopic::SetAll;
    topics_[groupAll_] = HelpTopic::GroupAll;
    topics_[baseField_] = HelpTopic::BaseChannel;
    topics_[baseUp_] = HelpTopic::BaseChannel;
    topics_[baseDown_] = HelpTopic::BaseChannel;
    topics_[percentButton_] = HelpTopic::Percent;
    topics_[valueButton_] = HelpTopic::Value;
    topics_[enableAll_] = HelpTopic::EnableAll;
    topics_[blackout_] = HelpTopic::Blackout;
    // Only widgets that exist at this point get the filter, so every control must be created above
    // this loop.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
    installEventFilter(this);

    connect(setAll_, &QPushButton::clicked, this, [this] { OnSetAll(); });
    connect(baseUp_, &QPushButton::clicked, this, [this] { OnBaseUp(); });
    connect(baseDown_, &QPushButton::clicked, this, [this] { OnBaseDown(); });
    // setText in OnBaseUp and OnBaseDown also fires textChanged, so those steps refresh the title
    // too.
    connect(baseField_, &QLineEdit::textChanged, this, [this] { OnBaseChanged(); });
    connect(percentButton_, &QRadioButton::clicked, this, [this] { OnPercent(); });
    connect(valueButton_, &QRadioButton::clicked, this, [this] { OnValue(); });
    connect(blackout_, &QPushButton::clicked, this, [this] { OnBlackout(); });
    connect(enableAll_, &QCheckBox::clicked, this, [this] { OnEnableAll(); });
    connect(groupAll_, &QCheckBox::clicked, this, [this] { OnGroupAll(); });
    connect(help_, &QPushButton::clicked, this, [this] { OnHelpButton(); });

    // The timer is created here but started only at the end of OnInitDialog.
    timer_ = new QTimer(this);
    timer_->setInterval(kTimerPeriodMs);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

void CLumaquillDlg::OnInitDialog() {
    {
        dialogs::DataExchange dx = dialogs::DataExchange::Showing();
        DoDataExchange(dx);
    }
    const QIcon icon = ProgramIcon();
    if (!icon.isNull()) {
        setWindowIcon(icon);
    }
    for (int k = 0; k < dmx::kChannels; ++k) {
        QSlider* slider = sliders_[static_cast<std::size_t>(k)];
        slider->setRange(kTop, kBottom);
        slider->setTickPosition(QSlider::TicksBothSides);
        slider->setTickInterval(25);
        // Every slider starts at the bottom, that is the value 0, without running the slider
        // rules.
        MoveSlider(k, kBottom);
    }
    // The remembered positions match the sliders, so the first user move counts its delta from the
    // bottom.
    m_nRemembered.fill(kBottom);
    m_bPercentMode = true;
    // Any change flag raised before the timer starts is taken here.
    sender_.TakeChanged();
    portButtons_[0]->setChecked(true);
    // OnBaseChanged does nothing until this point, so text changes from the setup above do not
    // re-read the dialog.
    initialised_ = true;
    ShowTitleAndLabels();
    timer_->start();
}

void CLumaquillDlg::DoDataExchange(dialogs::DataExchange& dx) {
    // The base channel is accepted only from 1 to kMaxBaseChannel, and each value field only from
    // 0 to 255.
    dx.Unsigned(baseField_, m_nBase, 1, kMaxBaseChannel);
    for (std::size_t k = 0; k < dmx::kChannels; ++k) {
        dx.Integer(valueFields_[k], m_nValues[k], 0, 255);
    }
    for (std::size_t k = 0; k < dmx::kChannels; ++k) {
        dx.Check(enableBoxes_[k], m_bEnable[k]);
    }
    for (std::size_t k = 0; k < dmx::kChannels; ++k) {
        dx.Check(groupBoxes_[k], m_bGroup[k]);
    }
    dx.Radio({percentButton_, valueButton_}, m_nDisplay);
    dx.Radio({portButtons_[0], portButtons_[1], portButtons_[2], portButtons_[3]}, m_nPort);
    dx.Check(groupAll_, m_bGroupAll);
    dx.Check(enableAll_, m_bEnableAll);
}

// Returns false when any field is refused. A message is shown only for a non-quiet read while none
// is open; messageOpen_ stays set for as long as the message box is open.
bool CLumaquillDlg::ReadDialog(bool quiet) {
    // One message at a time: a reading while a message is open (the timer's) stays quiet.
    dialogs::DataExchange::MessageSink sink;
    if (!quiet && !messageOpen_) {
        sink = [this](const QString& text) {
            messageOpen_ = true;
            platform::ShowMessage(text.toStdString(), platform::MsgButtons::Ok,
                                  platform::MsgIcon::Exclamation);
            messageOpen_ = false;
        };
    }
    dialogs::DataExchange dx(dialogs::DataExchange::Direction::Read, std::move(sink));
    DoDataExchange(dx);
    return !dx.Failed();
}

void CLumaquillDlg::MoveSlider(int k, int position) {
    QSlider* slider = sliders_[static_cast<std::size_t>(k)];
    // The blocker covers only this call, so a programmatic move raises no valueChanged.
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
}

void CLumaquillDlg::ShowTitleAndLabels() {
    const auto base = static_cast<int>(m_nBase);
    // The title spans eight channels: base 10 gives "10 - 17".
    setWindowTitle(QStringLiteral("Lorquin Channels %1 - %2").arg(base).arg(base + 7));
    for (int k = 0; k < dmx::kChannels; ++k) {
        channelLabels_[static_cast<std::size_t>(k)]->setText(QString::number(base + k));
    }
}

// The value is read from the members, which keep the last valid number when a field is refused,
// and grouped sliders do not follow a Set.
void CLumaquillDlg::OnSet(int k) {
    ReadDialog();
    const auto i = static_cast<std::size_t>(k);
    int value = m_nValues[i];
    int position = 0;
    if (m_bPercentMode) {
        value = std::min(value, 100);
        // Percent 50 becomes position 255 - 50 * 255 / 100 = 128; in value mode, 200 becomes
        // position 55.
        position = kBottom - value * 255 / 100;
    } else {
        position = kBottom - value;
    }
    MoveSlider(k, position);
    // The remembered position takes the slider's value after it is moved, so the next drag does
    // not count this jump as a group delta.
    m_nRemembered[i] = sliders_[i]->value();
    sender_.MarkChanged();
}

void CLumaquillDlg::OnSetAll() {
    for (int k = 0; k < dmx::kChannels; ++k) {
        OnSet(k);
    }
}

void CLumaquillDlg::OnVScroll(int k) {
    ReadDialog();
    const int delta = GetSliderDelta(k);
    // Other grouped sliders follow only when the moved slider is itself grouped.
    if (m_bGroup[static_cast<std::size_t>(k)]) {
        MoveGroupedSliders(k, delta);
    }
    UpdateValueFields();
    sender_.MarkChanged();
}

int CLumaquillDlg::GetSliderDelta(int k) {
    const auto i = static_cast<std::size_t>(k);
    const int position = sliders_[i]->value();
    // With 100 remembered and the slider now at 90, the delta is -10 and 90 becomes the remembered
    // position.
    const int delta = position - m_nRemembered[i];
    m_nRemembered[i] = position;
    return delta;
}

void CLumaquillDlg::MoveGroupedSliders(int k, int delta) {
    for (int j = 0; j < dmx::kChannels; ++j) {
        const auto i = static_cast<std::size_t>(j);
        if (j == k || !m_bGroup[i]) {
            continue;
        }
        // The slider stops at its ends; where it stopped is what its next move counts from.
        MoveSlider(j, std::clamp(sliders_[i]->value() + delta, kTop, kBottom));
        m_nRemembered[i] = sliders_[i]->value();
    }
}

void CLumaquillDlg::UpdateValueFields() {
    for (std::size_t k = 0; k < dmx::kChannels; ++k) {
        // Fields are rewritten from the slider positions, so a number typed but not yet Set is
        // replaced.
        m_nValues[k] = ValueOfPosition(sliders_[k]->value(), m_bPercentMode);
        valueFields_[k]->setText(QString::number(m_nValues[k]));
    }
}

void CLumaquillDlg::OnBaseUp() {
    ReadDialog();
    // When the base is already at the limit, the field is not rewritten.
    if (m_nBase < kMaxBaseChannel) {
        ++m_nBase;
        baseField_->setText(QString::number(m_nBase));
    }
}

void CLumaquillDlg::OnBaseDown() {
    ReadDialog();
    if (m_nBase > 1) {
        --m_nBase;
        baseField_->setText(QString::number(m_nBase));
    }
}

// Reached from typing and from the + and - buttons through textChanged.
void CLumaquillDlg::OnBaseChanged() {
    if (!initialised_) {
        return;
    }
    // A refused number is never used: the title and labels keep the last valid window.
    ReadDialog();
    ShowTitleAndLabels();
}

void CLumaquillDlg::OnPercent() {
    ReadDialog();
    if (!m_bPercentMode) {
        for (std::size_t k = 0; k < dmx::kChannels; ++k) {
            // Integer division loses precision on a round trip: 200 becomes 78 here, and 78
            // converts back as 198.
            m_nValues[k] = m_nValues[k] * 100 / 255;
            valueFields_[k]->setText(QString::number(m_nValues[k]));
        }
        m_bPercentMode = true;
    }
}

void CLumaquillDlg::OnValue() {
    ReadDialog();
    if (m_bPercentMode) {
        for (std::size_t k = 0; k < dmx::kChannels; ++k) {
            m_nValues[k] = m_nValues[k] * 255 / 100;
            valueFields_[k]->setText(QString::number(m_nValues[k]));
        }
        m_bPercentMode = false;
    }
}

// Needs no reading of the fields: every slider goes to kBottom and the remembered positions reset
// with them.
void CLumaquillDlg::OnBlackout() {
    for (int k = 0; k < dmx::kChannels; ++k) {
        MoveSlider(k, kBottom);
    }
    m_nRemembered.fill(kBottom);
    UpdateValueFields();
    sender_.MarkChanged();
}

void CLumaquillDlg::OnEnableAll() {
    ReadDialog();
    // The box as the user left it, also when the reading stopped before it.
    m_bEnableAll = enableAll_->isChecked();
    for (std::size_t k = 0; k < dmx::kChannels; ++k) {
        m_bEnable[k] = m_bEnableAll;
        enableBoxes_[k]->setChecked(m_bEnableAll);
    }
}

void CLumaquillDlg::OnGroupAll() {
    ReadDialog();
    // The box state is taken from the widget itself, as in OnEnableAll, even when the reading
    // stopped before it.
    m_bGroupAll = groupAll_->isChecked();
    for (std::size_t k = 0; k < dmx::kChannels; ++k) {
        m_bGroup[k] = m_bGroupAll;
        groupBoxes_[k]->setChecked(m_bGroupAll);
    }
}

// Runs every kTimerPeriodMs, and publishes only when some change was marked since the last tick.
void CLumaquillDlg::OnTimer() {
    if (!sender_.TakeChanged()) {
        return;
    }
    // The members hold only valid values, and a refused field has had its message already.
    ReadDialog(true);
    sender_.Publish(TakeSnapshot());
}

dmx::DmxSnapshot CLumaquillDlg::TakeSnapshot() const {
    dmx::DmxSnapshot snapshot;
    for (std::size_t k = 0; k < dmx::kChannels; ++k) {
        // Values come from the slider positions, not the fields: position 55 sends 200, and a
        // disabled channel sends kNotSent.
        snapshot.values[k] = m_bEnable[k] ? kBottom - sliders_[k]->value() : dmx::kNotSent;
    }
    snapshot.baseChannel = static_cast<int>(m_nBase);
    // The port is the index of the checked radio button, from 0 to 3.
    snapshot.port = m_nPort;
    return snapshot;
}

void CLumaquillDlg::OnHelpButton() {
    OpenHelpTopic(HelpTopic::BaseChannel, this);
}

// Leaves topic untouched and returns false for a widget with no entry in the map.
bool CLumaquillDlg::TopicOf(const QWidget* control, HelpTopic& topic) const {
    const auto it = topics_.find(control);
    if (it == topics_.end()) {
        return false;
    }
    topic = it->second;
    return true;
}

void CLumaquillDlg::ShowPopupHelp(QWidget* control, const QPoint& globalPos) {
    HelpTopic topic{};
    if (!TopicOf(control, topic)) {
        OnHelpButton(); // the dialog's general help
        return;
    }
    const HelpTopicText& text = TopicText(topic);
    // The title and the text are separated by a blank line and kept in lastPopupHelp_.
    lastPopupHelp_ = QStringLiteral("%1\n\n%2")
                         .arg(QString::fromLatin1(text.title), QString::fromLatin1(text.text));
    QWhatsThis::showText(globalPos, lastPopupHelp_, control);
}

bool CLumaquillDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // F1 is consumed on every watched widget, including ones with no topic.
    if (widget && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        ShowPopupHelp(widget, widget->mapToGlobal(widget->rect().center()));
        return true;
    }
    HelpTopic topic{};
    // A context menu is taken over only for widgets that have a topic; all others get their normal
    // handling.
    if (widget && event->type() == QEvent::ContextMenu && TopicOf(widget, topic)) {
        ShowPopupHelp(widget, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CLumaquillDlg::ShutDown() {
    // The flag makes the second call, from done and then the destructor, do nothing.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    timer_->stop();
    QWhatsThis::hideText();
    // The worker sees the stop before its next frame and is joined; the link closes after it.
    sender_.Stop();
}

void CLumaquillDlg::done(int result) {
    // The timer and sender stop before the base class closes the dialog.
    ShutDown();
    QDialog::done(result);
}

} // namespace lumaquill
