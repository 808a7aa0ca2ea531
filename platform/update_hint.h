// Typed update hints: what a view tells the other views of its document goes as a struct that
// names its own hint number (`static constexpr long kHint`), sent by Send and read back by As,
// never as a bare number and an untyped pointer. The struct lives for the call only.
#pragma once

#include "platform/document.h"

namespace platform::hints {

// Tells every view of `document` but `sender` (none: every view) about `hint`; each has had it
// when this returns.
template <typename Hint> void Send(Document& document, Hint hint, View* sender = nullptr) {
    document.UpdateAllViews(sender, Hint::kHint, &hint);
}

// The object of a hint of kind `Hint`, null when the hint is another one or has no object.
template <typename Hint> const Hint* As(long hint, const void* object) {
    return hint == Hint::kHint ? static_cast<const Hint*>(object) : nullptr;
}

} // namespace platform::hints
