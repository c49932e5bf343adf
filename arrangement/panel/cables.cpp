// The Input and Output sections of a track panel: one row per cable with the
// other end's name, the signal's kind, a gain knob and a delete button, and
// an add menu of everything the track can be cabled to.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/cable_menu.h"
#include "arrangement/panel/delete_button.h"
#include "arrangement/panel/lookup.h"
#include "arrangement/panel/row.h"
#include "arrangement/panel/section.h"
#include "arrangement/panel/texts.h"
#include "arrangement/panel/track_panel_body.h"
#include "arrangement/surface/surface_node.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/context.h"
#include "audio/midi_port.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "base/dispatch.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/rotary_slider.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"

#include <sstream>

namespace event_surface {

namespace {

constexpr double radius = 10;

/// The cable's gain stage, found in the engine's main graph; null while an end is missing.
Audio::ChannelStripProcessor* gain_of(const Audio::Cable& cable)
{
    if (cable.source == nullptr || cable.destination == nullptr || cable.context == nullptr)
        return nullptr;
    auto* node = cable.context->graph.getNodeForId(juce::AudioProcessorGraph::NodeID { cable.gainNodeId });
    return node != nullptr ? dynamic_cast<Audio::ChannelStripProcessor*>(node->getProcessor()) : nullptr;
}

/// "audio" or "midi": the kind of signal a cable row shows.
std::string kind_of(const Audio::Cable& cable, const Audio::Track& track, bool input)
{
    if (cable.source != nullptr && cable.destination != nullptr)
        return cable.source->terminalType == Audio::Terminal::midi ? "midi" : "audio";
    const int type = track.trackType();
    if (input)
        return type == Audio::Track::audio ? "audio" : "midi";
    return type == Audio::Track::midi ? "midi" : "audio";
}

} // namespace

/// One cable of a section.
class cable_list_item final : public panel_row
{
public:
    cable_list_item(kiv::stage& stage, kiv::node* parent, Audio::Cable& c, track_node& l, kiv::image picture,
                    std::string other_name, arrangement_view* v)
        : panel_row(stage, parent), track(l), cable(c), view(v)
    {
        const bool complete = cable.source != nullptr && cable.destination != nullptr;
        colour = complete ? kiv::color(l.track.color.load()) : kiv::colors::grey;
        corner_radius = radius;
        border_color = colour;
        border_width = 0;
        fill_color = kiv::colors::transparent;
        stored_bounds = { 0, 0, 0, 28 };

        icon = &add_child<kiv::image_node>(picture);
        icon->transform_mode = kiv::transform_mode::relative;
        name = &add_child<kiv::text_node>();
        name->transform_mode = kiv::transform_mode::relative;
        name->text(other_name, false);
        name->font_size = 11;
        name->color = colour;
        name->alignment = 0;
        name->keep_start_visible = true;
        name->fill_color = kiv::colors::transparent;
        name->interactive_flag = false;

        knob = &add_child<kiv::rotary_slider>();
        knob->transform_mode = kiv::transform_mode::relative;
        knob->reset_value = unity_gain_value;
        knob->reset_alternate = 0;
        knob->border_width = 0.5;
        knob->border_color = colour;
        knob->interactive_flag = complete;
        knob->get_value = [this] {
            auto* gain = gain_of(cable);
            return gain != nullptr ? double(gain->parameter(Audio::ChannelStripProcessor::volumeParameter)) : 0.0;
        };
        knob->set_value = [this](double v) {
            auto* gain = gain_of(cable);
            if (gain == nullptr)
                return;
            stage_ptr->flash_message(gain_text(v), kiv::colors::vantor_blue);
            gain->setParameterValue(Audio::ChannelStripProcessor::volumeParameter, float(v));
        };
        knob->get_secondary = [this] {
            auto* gain = gain_of(cable);
            return gain != nullptr ? level_on_gain_scale(gain->levelLeft.load(), gain->levelRight.load()) : 0.0;
        };
        knob->mouse_enter = [this](const kiv::event&) { knob->border_color = kiv::hover_shade(colour); };
        knob->mouse_exit = [this](const kiv::event&) { knob->border_color = colour; };
        knob->value = knob->get_value();

        remove = &add_delete_button(*this, colour);
        remove->on_click = [this] {
            visible = false;
            knob->set_value = [](double) {};
            knob->get_value = knob->get_secondary = [] { return 0.0; };
            // Removing the cable rebuilds this panel, this row and this action: the last step.
            if (view != nullptr)
                view->remove_cable(cable);
        };
    }

    void set_bounds(const kiv::trect<double>& r) noexcept override
    {
        kiv::node::set_bounds(r);
        const double w = r.w, h = r.h;
        const auto size = icon->stored_bounds;
        icon->set_bounds({ radius, 7, size.w, size.h });
        remove->set_bounds({ w - 13 - radius, 9, 13, 13 });
        const double knob_x = w - 13 - radius - 25 - 3;
        knob->set_bounds({ knob_x, 4, 24, 24 });
        const double left = radius + size.w;
        name->set_bounds({ left, 0, knob_x - left, h });
    }

    void on_mouse_down(const kiv::event& e) override { e.handled = true; }
    void on_mouse_drag(const kiv::event& e) override { e.handled = true; }
    void on_mouse_click(const kiv::event& e) override
    {
        e.handled = true;
        if (view == nullptr)
            return;
        const Audio::Track* other = nullptr;
        for (const Audio::Terminal* end : { cable.source, cable.destination })
            if (end != nullptr)
                if (auto* channel = dynamic_cast<const Audio::Channel*>(end->owner()))
                    if (const auto* t = channel->track.load(); t != nullptr && t != &track.track && other == nullptr)
                        other = t;
        if (other == nullptr)
            return;
        const auto& lanes = view->surface().lanes();
        for (std::size_t i = 0; i < lanes.size(); ++i)
            if (&lanes[i]->track == other)
            {
                view->toggle_track_panel(static_cast<int>(i));
                return;
            }
    }

    track_node& track;
    Audio::Cable& cable;
    arrangement_view* view;
    kiv::color colour;
    kiv::image_node* icon = nullptr;
    kiv::text_node* name = nullptr;
    kiv::rotary_slider* knob = nullptr;
    kiv::text_button* remove = nullptr;
};

void track_panel::impl_t::make_io_section(bool input)
{
    auto& section = content().add_child<labeled_section>(input ? "Input" : "Output", kiv::color(track->color.load()));
    section.set_bounds({ 0, 20, 245, 100 });
    auto& add = section.add_button();
    add.on_click = [this, input, &add] {
        if (view == nullptr || track->document() == nullptr)
            return;
        const auto r = add.local_to_global(add.bounds());
        auto& patchbay = track->document()->patchbay;
        auto& devices = track->channel()->context.deviceManager;
        const auto enabled = [&devices](const Audio::Terminal& t) {
            return t.midiPort != nullptr && devices.isMidiInputDeviceEnabled(t.midiPort->deviceIdentifier);
        };
        const auto connect = [v = view, id = track->id(), input](std::uint32_t modifiers, Audio::Terminal& source,
                                                                Audio::Terminal& destination) {
            // After the menu closes; the connection rebuilds the panels of both ends.
            ns::async_queue(ns::main_queue(), [v, id, input, modifiers, s = &source, d = &destination] {
                Audio::Track* t = track_of(*v, id);
                if (t == nullptr)
                    return;
                Audio::Terminal& own = input ? *d : *s;
                Audio::Terminal& other = input ? *s : *d;
                for (auto* cable : cables_replaced_by(modifiers, own, other))
                    v->remove_cable(*cable);
                const auto device_name = [](const Audio::Terminal& end) {
                    return end.hwIoIx >= 0 ? hardware_display_name(end) : std::string();
                };
                v->connect_terminals(s, d, device_name(*s), device_name(*d));
            });
        };
        stage_ptr->popup_menu({ std::min(r.x, r.x + r.w), std::max(r.y, r.y + r.h) },
                              make_add_cable_menu(input, *track, patchbay, connect, enabled));
    };
    auto& list = section.inner->add_child<list_box>();
    list.fill_color = kiv::colors::transparent;
    (input ? input_section : output_section) = &section;
}

void track_panel::impl_t::add_cable(Audio::Cable& cable, bool input)
{
    auto* section = static_cast<labeled_section*>(input ? input_section : output_section);
    if (section == nullptr || section->inner->children.empty())
        return;
    auto* list = dynamic_cast<list_box*>(section->inner->children.front().get());
    if (list == nullptr)
        return;
    kiv::image picture;
    try
    {
        picture = stage_ptr->named_image("track-type-icon-" + kind_of(cable, *track, input));
    }
    catch (const std::out_of_range&)
    {
        picture = kiv::image {};
    }
    auto& row = list->add_child<cable_list_item>(cable, *lane, picture, other_end_name(cable, input), view);
    row.transform_mode = kiv::transform_mode::relative;
    list->lay_out();
}

} // namespace event_surface
