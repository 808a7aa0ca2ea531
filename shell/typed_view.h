// Typed view registration: a view class made for documents of one type, with what the program
// gives its views, so no program writes its own casts and factories.
#pragma once

#include "platform/qt/mdi_template.h"

#include <string>
#include <type_traits>

class QWidget;

namespace shell {

// Registers `viewClass` as `View(doc, with..., parent)` for documents of type `Doc` (a view
// whose constructor takes no parent is made without one; the template places it). A document of
// another type gets no view. The `with` objects outlive the registry.
template <typename View, typename Doc, typename... With>
void RegisterTypedView(platform::qt::ViewRegistry& registry, const std::string& viewClass,
                       With&... with) {
    registry.RegisterView(
        viewClass,
        [&with...](platform::Document& document, QWidget* parent) -> platform::qt::CreatedView {
            auto* doc = dynamic_cast<Doc*>(&document);
            if (!doc)
                return {};
            View* view = nullptr; // owned by its frame
            if constexpr (std::is_constructible_v<View, Doc&, With&..., QWidget*>)
                view = new View(*doc, with..., parent);
            else
                view = new View(*doc, with...);
            return {view, view};
        });
}

} // namespace shell
