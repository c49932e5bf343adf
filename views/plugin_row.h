#pragma once
// One known plug-in in the Plugins tab: maker, name, format, channel counts
// and file, in columns that drop out from the right when the row is narrow.
#include "ui_toolkit/flow_layout.h"

#include <string>

namespace juce { class PluginDescription; }
namespace kiv { class text_node; }

namespace views {

/// The format column: VST and VST3 plug-ins carry " Instrument" or "i".
std::string plugin_format_text(const juce::PluginDescription& description);

class plugin_row : public kiv::flow_layout
{
public:
    plugin_row(kiv::stage& stage, kiv::node* parent, int row_number, int plugin_index,
               const juce::PluginDescription& description);
    ~plugin_row() override;

    /// No hover highlight.
    void on_mouse_enter(const kiv::event& e) override;
    /// Back to the row's stripe.
    void on_mouse_exit(const kiv::event& e) override;

    int row_number;
    int plugin_index;
    kiv::text_node* manufacturer_label;
    kiv::text_node* name_label;
    kiv::text_node* format_label;
    kiv::text_node* inputs_label;
    kiv::text_node* outputs_label;
    kiv::text_node* file_label;

private:
    kiv::color stripe_() const noexcept;
};

} // namespace views
