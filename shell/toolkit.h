// The toolkit's start and teardown around a program's windows: its shared state (the image
// manager, the icon theme, the colours) from start-up on, and released, paint manager first,
// once the windows are gone.
#pragma once

#include "controls/commandbars/aux_data.h"

namespace shell {

class Toolkit {
public:
    Toolkit() = default;
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

private:
    CGVPToolkit toolkit_;
};

// Held by a program's main() while its windows live (after the QApplication).
[[nodiscard]] inline Toolkit StartToolkit() {
    return {};
}

} // namespace shell
