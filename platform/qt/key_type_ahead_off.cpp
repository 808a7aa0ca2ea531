// The key type-ahead left out of the build (VELMORA_KEY_TYPE_AHEAD off, another Qt than the
// routing was written for, or no private headers): keys go as Qt delivers them. Configure said
// why, so the program says nothing more.
#include "platform/qt/key_type_ahead.h"

namespace platform::qt {

class KeyTypeAhead::Router {};

KeyTypeAhead::KeyTypeAhead() = default;

KeyTypeAhead::~KeyTypeAhead() = default;

bool KeyTypeAhead::Routing() const {
    return false;
}

} // namespace platform::qt
