#include "views/plugin_row.h"

#include "ui_toolkit/text_node.h"
#include "views/view_colors.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace views {

std::string plugin_format_text(const juce::PluginDescription& description)
{
    std::string text = description.pluginFormatName.toStdString();
    if (text == "VST" || text == "VST3")
        text += description.isInstrument ? " Instrument" : "i";
    return text;
}

plugin_row::plugin_row(kiv::stage& stage, kiv::node* parent, int row, int index,
                       const juce::PluginDescription& description)
    : kiv::flow_layout(stage, parent), row_number(row), plugin_index(index)
{
    const auto column = [this](const std::string& text, double min_width, double max_width) {
        auto& label = add_child_with_padding<kiv::text_node>(5.0);
        label.text(text);
        label.color = tc;
        label.min_size = kiv::tsize<double> { min_width, 25 };
        label.max_size = kiv::tsize<double> { max_width, 25 };
        return &label;
    };
    manufacturer_label = column(description.manufacturerName.toStdString(), 150, 300);
    name_label = column(description.name.toStdString(), 150, 300);
    // Names are told apart by their start; a path by its end, the file's name.
    manufacturer_label->keep_start_visible = name_label->keep_start_visible = true;
    format_label = column(plugin_format_text(description), 120, 120);
    inputs_label = column(std::to_string(description.numInputChannels), 30, 30);
    outputs_label = column(std::to_string(description.numOutputChannels), 30, 30);
    file_label = column(description.fileOrIdentifier.toStdString(), 150, 300);
    fill_color = stripe_();
}

plugin_row::~plugin_row() = default;

kiv::color plugin_row::stripe_() const noexcept
{
    return row_number % 2 == 1 ? odd_row_fill.with_alpha(0x1a) : kiv::colors::transparent;
}

void plugin_row::on_mouse_enter(const kiv::event& e)
{
    e.handled = true;
}

void plugin_row::on_mouse_exit(const kiv::event& e)
{
    fill_color = stripe_();
    e.handled = true;
}

} // namespace views
