/*
 * Holds the help text for each dialog topic and opens the help page at a topic's anchor. kTopics
 * is indexed by the HelpTopic value, so its entries must follow the order of that enum, and there
 * are kHelpTopicCount of them. HelpPagePath looks for Help/lumaquill.html under the parent of the
 * installation directory through ResolveNoCase, and falls back to the plain path when that finds
 * nothing. OpenHelpTopic joins that page with the topic's anchor, and the dialog also uses the
 * titles and texts for its popups.
 */
#include "lumaquill/lumaquill_help.h"

#include "platform/paths.h"
#include "platform/qt/help.h"

#include <array>

namespace lumaquill {

namespace {

// Each entry gives an anchor, a title and a text, in that order; the dialog shows the title and
// text in its popups, and the anchor selects the place in the page.
constexpr std::array<HelpTopicText, kHelpTopicCount> kTopics = {{
    {"sliders", "Channel sliders",
     "Drag a slider, or use the arrow keys, Page Up, Page Down or the mouse wheel, to set the "
     "value of its channel: 255 at the top, 0 at the bottom. Grouped sliders move together."},
    {"set", "Set",
     "Moves the slider above to the number in the value field. In percent display a number "
     "above 100 counts as 100."},
    {"grp", "Grp",
     "Puts the channel in the group: moving any grouped slider moves every other grouped "
     "slider by the same distance. A slider that reaches the top or bottom stays there."},
    {"set-all", "Set All",
     "Moves all eight sliders to the numbers in their value fields. Enter presses it."},
    {"ena", "Ena",
     "Sends this channel to the controller. Channels whose box is clear are never sent."},
    {"value-fields", "Value fields",
     "The value of each channel, from 0 to 255 or as a percentage, as the Display box "
     "chooses. Type a number and press Set to move the slider there."},
    {"grp-all", "Grp All", "Checks or clears all eight Grp boxes."},
    {"base-addr", "Base Addr",
     "The DMX channel of the first slider, from 1 to 505; the sliders control it and the "
     "seven channels after it. + and - step it by one. A new base channel is sent with the "
     "next change of a value."},
    {"percent", "Percent", "Shows the values as percentages, from 0 to 100."},
    {"value", "Value", "Shows the values as numbers from 0 to 255."},
    {"port", "Port",
     "The serial port of the show controller, COM1 to COM4, mapped to a device in the COMn "
     "Device row of Velmora's Communications options. Used with the next change of a value."},
    {"ena-all", "Ena All", "Checks or clears all eight Ena boxes."},
    {"blackout", "Blackout",
     "Moves every slider to the bottom (value 0). The enabled channels are sent."},
}};

} // namespace

const HelpTopicText& TopicText(HelpTopic topic) {
    // There is no range check, so topic must be below kHelpTopicCount.
    return kTopics[static_cast<std::size_t>(topic)];
}

std::filesystem::path HelpPagePath() {
    const std::filesystem::path installation =
        std::filesystem::path(platform::InstallDirectory()).parent_path();
    const auto page = platform::ResolveNoCase(installation, "Help/lumaquill.html");
    // When no file is found, the plain-case path is returned even though it may not exist.
    return page ? *page : installation / "Help" / "lumaquill.html";
}

bool OpenHelpTopic(HelpTopic topic, QWidget* owner) {
    // Returns the result of ShowHelpFile.
    return platform::qt::ShowHelpFile(HelpPagePath(), TopicText(topic).anchor, owner);
}

} // namespace lumaquill
