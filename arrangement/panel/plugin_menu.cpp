#include "arrangement/panel/plugin_menu.h"

#include "application/application.h"
#include "arrangement/panel/plugin_labels.h"
#include "audio/context.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <map>
#include <string>

namespace event_surface {

namespace {

std::string ascii_lower(const juce::String& text)
{
    std::string s = text.toStdString();
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

kiv::menu_item_t plugin_item(const kiv::stage& stage, const juce::PluginDescription& d, int id,
                             const std::function<void(int)>& on_pick)
{
    // The row shows the format from the icon ("ZamComp (LV2)"); the text is the bare name.
    return kiv::menu_item_t(d.name.toStdString(), "", stage.named_image(format_icon_name(d)),
                            kiv::integer_action([on_pick, id](int) { on_pick(id); }));
}

} // namespace

std::vector<kiv::menu_item_t> make_add_fx_menu(const kiv::stage& stage, std::function<void(int)> on_pick,
                                               plugin_filter filter,
                                               const juce::Array<juce::PluginDescription>& known,
                                               const std::vector<juce::PluginDescription>& builtins)
{
    std::vector<kiv::menu_item_t> result;
    for (std::size_t i = 0; i < std::min<std::size_t>(builtins.size(), 2); ++i)
        if (filter(builtins[i]))
            result.push_back(plugin_item(stage, builtins[i], ~static_cast<int>(i), on_pick));
    result.push_back(kiv::menu_separator);

    // Keyed by the lower-cased maker, so that spellings differing in case share one submenu.
    std::map<std::string, juce::String> titles;
    for (const auto& d : known)
        titles[ascii_lower(d.manufacturerName)] = d.manufacturerName;

    for (const auto& [key, title] : titles)
    {
        std::vector<kiv::menu_item_t> children;
        for (int j = 0; j < known.size(); ++j)
        {
            const auto& d = known.getReference(j);
            if (ascii_lower(d.manufacturerName) == key && filter(d))
                children.push_back(plugin_item(stage, d, j, on_pick));
        }
        if (children.empty())
            continue;
        std::stable_sort(children.begin(), children.end(),
                         [](const kiv::menu_item_t& a, const kiv::menu_item_t& b) { return a.text < b.text; });
        result.emplace_back(title.toStdString(), std::move(children));
    }
    return result;
}

std::vector<kiv::menu_item_t> make_add_fx_menu(const kiv::stage& stage, std::function<void(int)> on_pick,
                                               plugin_filter filter, const Audio::Context& engine)
{
    return make_add_fx_menu(stage, std::move(on_pick), std::move(filter), engine.knownPlugins.getTypes(),
                            engine.customPlugins.descriptions);
}

std::vector<kiv::menu_item_t> make_add_fx_menu(const kiv::stage& stage, std::function<void(int)> on_pick,
                                               plugin_filter filter)
{
    const auto* engine = Application::Application::get().pimpl().engine();
    if (engine == nullptr)
        return make_add_fx_menu(stage, std::move(on_pick), std::move(filter), {}, {});
    return make_add_fx_menu(stage, std::move(on_pick), std::move(filter), *engine);
}

} // namespace event_surface
