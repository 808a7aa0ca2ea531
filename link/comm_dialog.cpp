/*
 * Turns the application's communication settings into a dialog request, runs it through the
 * platform UI, and on OK writes every field back, saves the settings, stores the serial device of
 * each port the user changed and redraws the main window. A cancelled dialog returns before any
 * setting is touched. ChooseCommMethod decides whether a transfer may skip the dialog. The timeout
 * and packet-size helpers convert between values and the Advanced dialog's combo box positions,
 * using one shared table per setting, so a value and its index always convert back to each other.
 */
#include "link/comm_dialog.h"

#include "link/log_format.h"
#include "link/serial_link.h"
#include "platform/serial_device.h"

namespace {

// Each table's order is the order of its combo box entries, so 3000 ms is index 2 and index 2
// gives back 3000.
constexpr int kTimeouts[] = {500, 1000, 3000, 10000, 30000};
constexpr int kPacketSizes[] = {8, 16, 32, 64, 128, 256};

// Linear search that returns the first matching position; a value not in the table, such as 1500,
// gives -1.
template <std::size_t N> int IndexOf(const int (&values)[N], int value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] == value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Any index outside the table, including the -1 that IndexOf gives, returns `unchanged`, so
// PacketSizeForIndex(-1, 100) answers 100.
template <std::size_t N> int ValueAt(const int (&values)[N], int index, int unchanged) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return unchanged;
    }
    return values[index];
}

} // namespace

std::string CommDialogRequest::Title() const {
    if (m_bSettingsOnly) {
        return "Communication Settings";
    }
    const char* verb = m_bRetrieve ? "Retrieving" : "Downloading";
    // Method 1 names the chosen device from the list; when GetAt answers null the name is empty.
    // Every other method names the serial port.
    if (m_nMethod == 1) {
        const CQuenlowOb* device = m_devices.GetAt(m_nDevice);
        const std::string name = device != nullptr ? device->m_strName : std::string();
        return showlink::Format("%s through %s%s", verb, name.c_str(), m_strTitleSuffix.c_str());
    }
    // m_nPort counts from zero, so port 0 is shown as COM1.
    return showlink::Format("%s through COM%d%s", verb, m_nPort + 1, m_strTitleSuffix.c_str());
}

namespace showlink {

int TimeoutIndex(int milliseconds) {
    return IndexOf(kTimeouts, milliseconds);
}

int PacketSizeIndex(int bytes) {
    return IndexOf(kPacketSizes, bytes);
}

int TimeoutForIndex(int index, int unchanged) {
    return ValueAt(kTimeouts, index, unchanged);
}

int PacketSizeForIndex(int index, int unchanged) {
    return ValueAt(kPacketSizes, index, unchanged);
}

bool RunCommDialog(AppServices& app, const std::string& message, const std::string& titleSuffix,
                   CommDialogMode mode) {
    const CommSettings& current = app.Settings();
    CommDialogRequest dialog;
    dialog.m_strMessage = message;
    dialog.m_strTitleSuffix = titleSuffix;
    dialog.m_bRetrieve = mode == CommDialogMode::Retrieve;
    dialog.m_bSettingsOnly = mode == CommDialogMode::SettingsOnly;
    dialog.m_nPort = current.serialPort;
    dialog.m_nTimeout = current.serialTimeout;
    dialog.m_nPacing = current.serialDelay;
    dialog.m_nPacketSize = current.serialBandwidth;
    dialog.m_nBitMode = current.serialBitMode;
    dialog.m_nMethod = current.commMethod;
    dialog.m_nDevice = current.ethernetDevice;
    dialog.m_bVerbose = current.verbose;
    dialog.m_devices = app.Devices();
    // Slot i holds the device path of COM(i+1).
    for (std::size_t i = 0; i < dialog.m_strPortDevices.size(); ++i) {
        dialog.m_strPortDevices[i] = platform::SerialDevicePathForPort(static_cast<int>(i) + 1);
    }
    // This copy, taken before the dialog edits the slots, lets the loop after OK store only the
    // entries the user changed.
    const auto portDevices = dialog.m_strPortDevices;
    if (!platform::Ui().RunDialog(dialog)) {
        return false;
    }
    CommSettings& settings = app.Settings();
    settings.verbose = dialog.m_bVerbose;
    settings.serialPort = dialog.m_nPort;
    settings.serialTimeout = dialog.m_nTimeout;
    settings.serialDelay = dialog.m_nPacing;
    settings.serialBandwidth = dialog.m_nPacketSize;
    settings.serialBitMode = dialog.m_nBitMode;
    settings.commMethod = dialog.m_nMethod;
    settings.ethernetDevice = dialog.m_nDevice;
    // The dialog's edited copy of the device list takes the application's place.
    app.Devices() = std::move(dialog.m_devices);
    app.SaveSettings();
    for (std::size_t i = 0; i < portDevices.size(); ++i) {
        const std::string& chosen = dialog.m_strPortDevices[i];
        // An emptied entry is left alone, and an unchanged one is not written again.
        if (!chosen.empty() && chosen != portDevices[i]) {
            platform::StoreSerialPortPath(static_cast<int>(i) + 1, chosen);
        }
    }
    app.RedrawMainWindow();
    return true;
}

bool ChooseCommMethod(AppServices& app, const std::string& message,
                      const std::string& titleSuffix) {
    if (app.CommandLineCompile()) {
        return true;
    }
    if (!message.empty()) {
        return RunCommDialog(app, message, titleSuffix);
    }
    const CommSettings& settings = app.Settings();
    // The serial method (0), with a port that ProbeComPort accepts, goes ahead without asking;
    // otherwise the dialog opens with the default message.
    if (settings.commMethod == 0 && ProbeComPort(settings.serialPort)) {
        return true;
    }
    return RunCommDialog(app, "Please choose a Communication method.", titleSuffix);
}

std::string ProductTitleSuffix(const std::string& productName) {
    return " to a " + productName;
}

} // namespace showlink
