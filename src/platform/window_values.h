#pragma once
#include "platform/image.h"
#include "platform/widgets.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

// What a window shows, widget by widget: enough to put it back as it was at an earlier moment
// of a run, on any backend.
struct WindowValues {
    struct Field {
        std::string text;     // a text box's text or a caption
        int selected = -1;    // a list's selection
        bool enabled = true;
        std::optional<Image> picture;
    };
    std::string title;
    bool visible = false;
    std::vector<Field> fields;  // in the window's widget order

    std::size_t bytes() const;
};

WindowValues captureWindow(const Window& window);

// Sets every widget back through its own setters, so each backend shows the values; as with a
// user's change, a widget whose value changes raises its handler. A window whose widgets are
// not the ones captured is left alone and false is returned.
bool restoreWindow(Window& window, const WindowValues& values);

}  // namespace sparkwell
