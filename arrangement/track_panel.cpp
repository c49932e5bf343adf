#include "arrangement/track_panel.h"

#include "arrangement/track_node.h"
#include "audio/track.h"
#include "ui_toolkit/text_node.h"

namespace event_surface {

track_panel::track_panel(kiv::stage& stage, kiv::node* parent, track_node& l) : kiv::node(stage, parent), lane(l)
{
    // Closed until a track command opens it.
    visible = false;
    interactive_flag = false;
    fill_color = kiv::color(0xff1f262eu);
    auto& panelBody = add_child<kiv::node>();
    panelBody.bounds([](kiv::node& b) { return b.parent->bounds(); });
    nameField_ = &panelBody.add_child<kiv::text_node>();
    nameField_->font("Ubuntu Regular").size(15);
    nameField_->alignment = 0;
    nameField_->color = kiv::color(0xffd0d6deu);
    nameField_->bounds([](kiv::node& n) {
        const auto r = n.parent->bounds();
        return kiv::trect<double> { r.x + 12, r.y + 8, r.w - 24, 24 };
    });
}

track_panel::~track_panel() = default;

void track_panel::refresh()
{
    nameField_->text(lane.track.name(), false);
}

} // namespace event_surface
