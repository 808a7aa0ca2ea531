/*
 * Releases the global paint manager in the destructor body, before member toolkit_ is destroyed.
 */
#include "shell/toolkit.h"

#include "controls/commandbars/paint_manager.h"

namespace shell {

Toolkit::~Toolkit() {
    CGVPPaintManager::ReleaseGlobalPaintManager();
}

} // namespace shell
