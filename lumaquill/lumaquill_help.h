// Help for the dialog: a short text for each kind of control, shown as a popup at the control,
// and the topics of the help page in the installation's Help folder, shown in the program's own
// help window.
#pragma once

#include <filesystem>

class QWidget;

namespace lumaquill {

enum class HelpTopic {
    Slider,
    Set,
    Group,
    SetAll,
    Enable,
    ValueField,
    GroupAll,
    BaseChannel,
    Percent,
    Value,
    Port,
    EnableAll,
    Blackout,
};
inline constexpr int kHelpTopicCount = 13;

struct HelpTopicText {
    const char* anchor; // the topic's id in the help page
    const char* title;
    const char* text;
};

const HelpTopicText& TopicText(HelpTopic topic);

// The help page of the installation: <installation>/Help/lumaquill.html, the installation being
// the folder above the program's Utilities folder (the path it would have when it is missing).
std::filesystem::path HelpPagePath();

// Shows the topic of the help page in the program's help window, a window of `owner`; a page
// that cannot be read is reported with its path and the reason.
bool OpenHelpTopic(HelpTopic topic, QWidget* owner = nullptr);

} // namespace lumaquill
