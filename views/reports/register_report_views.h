// Where the report room's views register: the program calls this once, with its main frame's
// registry. A new report view registers in the .cpp beside it.
#pragma once

#include <functional>

namespace platform::qt {
class ViewRegistry;
} // namespace platform::qt
class CDatDoc;
class ViewServices;

// The two image views, the compile view and the pop-up; `datViewShown` is told of every image
// its listing shows.
void RegisterReportViews(platform::qt::ViewRegistry& registry, ViewServices& services,
                         std::function<void(CDatDoc&)> datViewShown = {});
