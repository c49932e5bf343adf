// Files dragged onto the song window: the view's drop hook hands their paths
// to the surface's import, which makes the tracks and shows its progress.
#include "arrangement/arrangement_view.h"
#include "arrangement/surface/surface_node.h"
#include "ui_toolkit/clipboard.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/stage.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace event_surface {

namespace {

/// The dropped paths in their order, or nothing when the value is not an array
/// of texts. The stage's own reader never makes such a value, but another
/// process can put one in a private envelope; it must not reach the stage's
/// error handler as an exception.
std::optional<std::vector<std::string>> dropped_paths(const nlohmann::json& value)
{
    if (!value.is_array())
        return std::nullopt;
    std::vector<std::string> paths;
    paths.reserve(value.size());
    for (const auto& item : value)
    {
        if (!item.is_string())
            return std::nullopt;
        paths.push_back(item.get<std::string>());
    }
    return paths;
}

} // namespace

void arrangement_view::install_drop_hook_()
{
    drag_drop = [view = this](const kiv::event& e) {
        const auto [type, value] = view->stage_ptr->clipboard_contents(kiv::clipboard_type::drag);
        if (type != "file")
            return;
        auto paths = dropped_paths(value);
        if (!paths)
            return;
        const bool one_track = (e.modifiers & kiv::modifier::shift) != 0;
        (void)view->surface().importLoops(std::move(*paths), one_track);
        e.handled = true;
    };
}

} // namespace event_surface
