#pragma once
// What the track panel's tests share: a stage without a window that has the
// real sprite atlas (the menus name its icons), the message it last flashed,
// and plug-in descriptions made up for menus and payloads.
#include "base/resources.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace vyr::test {

/// A windowless stage over the built resources, with a plain root installed.
inline std::unique_ptr<kiv::stage> panel_stage()
{
    const auto r = [](const char* f) { return qv::resource_folder() / f; };
    auto s = std::make_unique<kiv::stage>(r("font_db.dat"), r("font_atlas.png"), r("image_atlas.json"),
                                          r("image_atlas.png"));
    s->root(std::make_shared<kiv::node>(*s, nullptr));
    return s;
}

/// The text of the stage's flash message; empty when none was shown.
inline std::string flashed(const kiv::stage& s)
{
    return kiv::detail::impl_of(s).flash_text != nullptr ? kiv::detail::impl_of(s).flash_text->text_value : std::string();
}

/// A made-up description of a plug-in.
inline juce::PluginDescription described(const std::string& name, const std::string& maker, const std::string& format,
                                         bool instrument = false, const std::string& file = {})
{
    juce::PluginDescription d;
    d.name = d.descriptiveName = name;
    d.manufacturerName = maker;
    d.pluginFormatName = format;
    d.isInstrument = instrument;
    d.fileOrIdentifier = file.empty() ? "/plugins/" + maker + "/" + name + "." + format : file;
    d.uniqueId = d.deprecatedUid = static_cast<int>(std::hash<std::string>()(name + format) & 0x7fffffff);
    return d;
}

} // namespace vyr::test
